#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace MOLVE::UIFramework {

// The arrow that circles the bus on the ground and points at a 3D step's target. Its first child
// is the visible arrow, `radius` out from the bus; it grows in when given a target and shrinks away
// when the target is cleared.
class Arrow final : public engine::Component {
public:
    static constexpr float kScaleSeconds = 0.5f;

    engine::Ref<engine::Transform> render;
    engine::Ref<engine::Transform> follow;
    engine::Ref<engine::Transform> target;
    float radius = 1;

    void Init(engine::Transform* followed);
    void SetTarget(engine::Transform* pointedAt);
    void UpdateArrow();
    void ClearTarget();

    static engine::FieldList ContentFields();

private:
    engine::Tween m_Scale;
};

}  // namespace MOLVE::UIFramework
