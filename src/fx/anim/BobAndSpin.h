#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Korvane::Core {

// A pickup's idle motion: it bobs up and down and spins about the world's up axis around where it
// started. Objects at different depths move out of phase, so a row of pickups ripples.
class BobAndSpin final : public engine::Component {
public:
    bool UsePositionBasedOffset = true;
    float PositionBasedScale = 2;
    bool Bob = true;
    float BobSpeed = 5;
    float BobHeight = 0.2f;
    bool Spin = true;
    float SpinSpeed = 180;  // degrees per second

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> m_Transform;
    engine::Vector3 m_StartPosition{0, 0, 0};
    engine::Quaternion m_StartRotation = engine::Quat::Identity();
};

}  // namespace Korvane::Core
