#include "platform/physics/VolumeShapes.h"

namespace engine::detail {

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& shape, const Vector3& scale) {
    switch (shape.kind) {
        case Collider::Shape::Kind::None:
            return nullptr;
        case Collider::Shape::Kind::Box:
            return std::make_unique<btBoxShape>(
                ToBt(glm::max(shape.size * 0.5f * scale, Vector3(kMinDimension))));
        case Collider::Shape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(shape.radius * std::max({scale.x, scale.y, scale.z}), kMinDimension));
        case Collider::Shape::Kind::Capsule: {
            const int a = shape.axis;
            const float r =
                std::max(shape.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]), kMinDimension);
            const float between = std::max(shape.height * scale[a] - 2.0f * r, 0.0f);
            if (a == 0) return std::make_unique<btCapsuleShapeX>(r, between);
            if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
            return std::make_unique<btCapsuleShape>(r, between);
        }
    }
    return nullptr;
}

}  // namespace engine::detail
