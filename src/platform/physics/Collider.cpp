#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
namespace {

std::uint64_t g_LastSerial = 0;

Vector3 ScaleOf(const Matrix4& m) {
    return Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
}

}  // namespace

Collider::Collider() : m_Serial(++g_LastSerial) {}

Collider::~Collider() {
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().ColliderDestroyed(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_IsTrigger == trigger) return;
    m_IsTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    m_Center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().ColliderChanged(*this);
}

void Collider::OnEnable() {
    PhysicsSystem::Current().Registry().Register(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().Unregister(*this, true);
}

Rigidbody* Collider::AttachedRigidbody() const {
    Rigidbody* body = gameObject().GetComponent<Rigidbody>();
    return body != nullptr && body->IsActiveAndEnabled() ? body : nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    const Vector3 centre(m * Vector4(m_Center, 1.0f));
    const Vector3 scale = ScaleOf(m);
    const glm::mat3 turn = glm::mat3_cast(t.Rotation());
    const Shape shape = GetShape();
    switch (shape.kind) {
        case Shape::Kind::None:
            return Bounds(centre, Vector3(0));
        case Shape::Kind::Box: {
            const Vector3 half = shape.size * 0.5f * scale;
            const glm::mat3 spread(glm::abs(turn[0]), glm::abs(turn[1]), glm::abs(turn[2]));
            return Bounds(centre, 2.0f * (spread * half));
        }
        case Shape::Kind::Sphere: {
            const float r = shape.radius * std::max({scale.x, scale.y, scale.z});
            return Bounds(centre, Vector3(2.0f * r));
        }
        case Shape::Kind::Capsule: {
            const int a = shape.axis;
            const float r = shape.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
            const float halfSegment = std::max(shape.height * scale[a] * 0.5f - r, 0.0f);
            const Vector3 reach = glm::abs(turn[a]) * halfSegment + Vector3(r);
            return Bounds(centre, 2.0f * reach);
        }
    }
    return Bounds(centre, Vector3(0));
}

}  // namespace engine
