#pragma once

#include "camera/CameraBehaviour.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// Keeps the camera at an offset from its target (the bus when none is set) and eases into a new
// offset when asked. The rotation is left as authored.
class CameraFollowBehaviour : public CameraBehaviour {
public:
    engine::Ref<engine::Transform> target;
    float lerpSpeed = 5;
    engine::Vector3 offset{0, 0, 0};
    engine::Vector3 newOffset{0, 0, 0};
    engine::Vector3 curOffset{0, 0, 0};

    void SetNewOffset(engine::Vector3 value);
    void ResetNewOffsetToOrigin();

    void GameUpdate() override;

protected:
    void Start() override;
};
