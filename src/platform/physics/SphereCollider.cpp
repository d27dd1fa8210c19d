#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/core/Fields.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    m_Radius = radius;
    ShapeChanged();
}

Collider::Shape SphereCollider::GetShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Sphere;
    shape.radius = std::abs(m_Radius);
    return shape;
}

FieldList SphereCollider::ContentFields() {
    return {MakeField<SphereCollider>("isTrigger", &SphereCollider::m_IsTrigger),
            MakeField<SphereCollider>("center", &SphereCollider::m_Center),
            MakeField<SphereCollider>("radius", &SphereCollider::m_Radius)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::SphereCollider, engine::SphereCollider::ContentFields())
