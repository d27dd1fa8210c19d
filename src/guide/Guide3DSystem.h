#pragma once

#include "framework/singleton/Singleton.h"
#include "framework/update/IUpdate.h"
#include "guide/GuideInfo.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace MOLVE::UIFramework {
class Arrow;
}

namespace MOLVE::Manager {

// Runs the tutorial's 3D-world steps: an arrow bobs over the target and another circles the bus
// pointing at it, until the bus comes within the step's reach distance.
class Guide3DSystem final : public Singleton<Guide3DSystem>, public IUpdate {
public:
    static constexpr const char* Arrow3DPath = "Prefabs/Arrow";
    static constexpr const char* Arrow2DPath = "Prefabs/Arrow2D";
    static constexpr const char* PlayerTag = "Player";

    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> target;
    float distance = 0;
    engine::Ref<engine::GameObject> arrow3D;
    engine::Ref<MOLVE::UIFramework::Arrow> arrow2D;
    float heightOffset = 0.5f;

    ~Guide3DSystem() override;
    void ReceiveGuideInfo(const GuideInfo& info);
    void GameUpdate() override;
    void EndGuide();
    // Hides the pointers and stops watching, the step not completed (its target went away).
    void Suspend();
    bool Running() const { return m_Registered; }

    // The live object tagged "Player" (the bus of the level being played), or null.
    static engine::Transform* FindPlayer();

private:
    friend class Singleton<Guide3DSystem>;
    Guide3DSystem();
    void Unregister();

    bool m_Registered = false;
};

}  // namespace MOLVE::Manager
