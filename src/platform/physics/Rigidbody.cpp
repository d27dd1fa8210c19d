#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/PhysicsSystem.h"

CROWDBUS_ENUM(engine::RigidbodyConstraints, {"None", engine::RigidbodyConstraints::None},
              {"FreezePositionX", engine::RigidbodyConstraints::FreezePositionX},
              {"FreezePositionY", engine::RigidbodyConstraints::FreezePositionY},
              {"FreezePositionZ", engine::RigidbodyConstraints::FreezePositionZ},
              {"FreezeRotationX", engine::RigidbodyConstraints::FreezeRotationX},
              {"FreezeRotationY", engine::RigidbodyConstraints::FreezeRotationY},
              {"FreezeRotationZ", engine::RigidbodyConstraints::FreezeRotationZ},
              {"FreezePosition", engine::RigidbodyConstraints::FreezePosition},
              {"FreezeRotation", engine::RigidbodyConstraints::FreezeRotation},
              {"FreezeAll", engine::RigidbodyConstraints::FreezeAll})

namespace engine {
namespace {

constexpr float kMinMass = 1e-7f;

float NonNegative(float value) {
    return value > 0 ? value : 0.0f;
}

Vector3 Free(const Vector3& v, RigidbodyConstraints c) {
    return Vector3(Any(c & RigidbodyConstraints::FreezePositionX) ? 0.0f : v.x,
                   Any(c & RigidbodyConstraints::FreezePositionY) ? 0.0f : v.y,
                   Any(c & RigidbodyConstraints::FreezePositionZ) ? 0.0f : v.z);
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().Unregister(*this);
}

void Rigidbody::OnEnable() {
    PhysicsSystem::Current().Registry().Register(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().Unregister(*this);
}

void Rigidbody::Changed() {
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->Registry().BodyChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    m_Mass = mass >= kMinMass ? mass : kMinMass;
    Changed();
}

void Rigidbody::SetDrag(float drag) {
    m_Drag = NonNegative(drag);
    Changed();
}

void Rigidbody::SetAngularDrag(float drag) {
    m_AngularDrag = NonNegative(drag);
    Changed();
}

void Rigidbody::SetUseGravity(bool use) {
    if (m_UseGravity == use) return;
    m_UseGravity = use;
    Changed();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_IsKinematic == kinematic) return;
    m_IsKinematic = kinematic;
    if (kinematic) {
        m_Velocity = Vector3(0);
        m_AngularVelocity = Vector3(0);
        m_Force = Vector3(0);
    }
    Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    m_Constraints = constraints & RigidbodyConstraints::FreezeAll;
    Changed();
}

bool Rigidbody::FreezeRotation() const {
    return (m_Constraints & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? m_Constraints | RigidbodyConstraints::FreezeRotation
                          : m_Constraints & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (m_IsKinematic || !Finite(velocity)) return;
    m_Velocity = velocity;
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->ApplyVelocity(*this);
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (m_IsKinematic || !Finite(velocity)) return;
    m_AngularVelocity = velocity;
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->ApplyVelocity(*this);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (m_IsKinematic || !Finite(force)) return;
    switch (mode) {
        case ForceMode::Force:
            m_Force += force;
            break;
        case ForceMode::Acceleration:
            m_Force += force * m_Mass;
            break;
        case ForceMode::Impulse:
            SetVelocity(m_Velocity + Free(force / std::max(m_Mass, kMinMass), m_Constraints));
            return;
        case ForceMode::VelocityChange:
            SetVelocity(m_Velocity + Free(force, m_Constraints));
            return;
    }
    WakeUp();
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (m_Entry == nullptr) {
        transform().SetPosition(position);
        return;
    }
    m_MovePosition = position;
    m_HasMovePosition = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (m_Entry == nullptr) {
        transform().SetRotation(rotation);
        return;
    }
    m_MoveRotation = Quat::Normalized(rotation);
    m_HasMoveRotation = true;
}

bool Rigidbody::IsSleeping() const {
    const PhysicsSystem* physics = m_Entry != nullptr ? PhysicsSystem::Find() : nullptr;
    return physics != nullptr && physics->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    if (m_Entry == nullptr) return;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) physics->WakeUp(*this);
}

FieldList Rigidbody::ContentFields() {
    return {MakeField<Rigidbody>("mass", &Rigidbody::m_Mass),
            MakeField<Rigidbody>("drag", &Rigidbody::m_Drag),
            MakeField<Rigidbody>("angularDrag", &Rigidbody::m_AngularDrag),
            MakeField<Rigidbody>("useGravity", &Rigidbody::m_UseGravity),
            MakeField<Rigidbody>("isKinematic", &Rigidbody::m_IsKinematic),
            MakeField<Rigidbody>("constraints", &Rigidbody::m_Constraints)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::Rigidbody, engine::Rigidbody::ContentFields())
