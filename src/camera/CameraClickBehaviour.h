#pragma once

#include <vector>

#include "camera/CameraBehaviour.h"
#include "camera/IClick.h"

namespace engine {
class Collider;
}

// A tap on a clickable object clicks every clickable object within `radius` of it.
class CameraClickBehaviour : public CameraBehaviour {
public:
    float radius = 1;

    void GameUpdate() override;

private:
    // Reused every tap, so tapping allocates nothing once they have grown.
    std::vector<engine::Collider*> m_Nearby;
    std::vector<IClick*> m_Clicked;
};
