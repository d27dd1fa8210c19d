#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsEntries.h"

namespace engine::detail {

inline Vector3 ScaleOf(const Matrix4& m) {
    return Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
}

inline bool SameScale(const Vector3& a, const Vector3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::abs(a[i]))) return false;
    return true;
}

// The pose of a volume whose centre sits at `centre` in the object's local space.
inline btTransform PoseOf(const Transform& t, const Matrix4& m, const Vector3& centre) {
    return btTransform(ToBt(t.Rotation()), ToBt(Vector3(m * Vector4(centre, 1.0f))));
}

// The library shape of a collider's shape at a world scale; null for no shape.
std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& shape, const Vector3& scale);

}  // namespace engine::detail
