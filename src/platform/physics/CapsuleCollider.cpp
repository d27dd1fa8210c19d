#include "platform/physics/CapsuleCollider.h"

#include <cmath>

#include "platform/core/Fields.h"

CROWDBUS_ENUM(engine::CapsuleDirection, {"X", engine::CapsuleDirection::X},
              {"Y", engine::CapsuleDirection::Y}, {"Z", engine::CapsuleDirection::Z})

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    m_Direction = direction;
    ShapeChanged();
}

Collider::Shape CapsuleCollider::GetShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.radius = std::abs(m_Radius);
    shape.height = std::abs(m_Height);
    const int axis = static_cast<int>(m_Direction);
    // Content may carry any number for the enum.
    shape.axis = axis >= 0 && axis <= 2 ? axis : 1;
    return shape;
}

FieldList CapsuleCollider::ContentFields() {
    return {MakeField<CapsuleCollider>("isTrigger", &CapsuleCollider::m_IsTrigger),
            MakeField<CapsuleCollider>("center", &CapsuleCollider::m_Center),
            MakeField<CapsuleCollider>("radius", &CapsuleCollider::m_Radius),
            MakeField<CapsuleCollider>("height", &CapsuleCollider::m_Height),
            MakeField<CapsuleCollider>("direction", &CapsuleCollider::m_Direction)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::CapsuleCollider, engine::CapsuleCollider::ContentFields())
