#include "platform/physics/BoxCollider.h"

#include "platform/core/Fields.h"

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
    m_Size = size;
    ShapeChanged();
}

Collider::Shape BoxCollider::GetShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Box;
    shape.size = glm::abs(m_Size);
    return shape;
}

FieldList BoxCollider::ContentFields() {
    return {MakeField<BoxCollider>("isTrigger", &BoxCollider::m_IsTrigger),
            MakeField<BoxCollider>("center", &BoxCollider::m_Center),
            MakeField<BoxCollider>("size", &BoxCollider::m_Size)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::BoxCollider, engine::BoxCollider::ContentFields())
