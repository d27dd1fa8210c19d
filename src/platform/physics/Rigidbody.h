#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine {

namespace detail {
struct BodyEntry;
class PhysicsRegistry;
class PoseSync;
class VolumeBuilder;
class WakeRules;
}  // namespace detail

// How AddForce treats its vector.
enum class ForceMode {
    Force,           // newtons, over the next fixed step
    Acceleration,    // over the next fixed step, whatever the mass
    Impulse,         // at once, divided by the mass
    VelocityChange,  // at once, whatever the mass
};

// Axes a body may not move along or turn about, in world space. Flags: combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool Any(RigidbodyConstraints flags) {
    return static_cast<int>(flags) != 0;
}

// A simulated body made of the solid colliders on its own object (colliders on children are
// separate volumes that follow their own transforms).
//
// Dynamic bodies move under gravity, forces and contacts, and write their pose to the object's
// transform after each fixed step; a script that sets the transform teleports the body (velocity
// kept). Kinematic bodies follow their transform without velocity, or MovePosition/MoveRotation
// with the velocity of that move, pushing dynamic bodies aside.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float Mass() const { return m_Mass; }
    // Clamped to at least 1e-7.
    void SetMass(float mass);
    // Linear slow-down per second: the velocity is divided by 1 + drag * dt every step.
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return m_Constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    // All three rotation axes frozen.
    bool FreezeRotation() const;
    void SetFreezeRotation(bool freeze);

    // World space; radians per second for the angular one. Zero for kinematic bodies.
    Vector3 Velocity() const { return m_Velocity; }
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const { return m_AngularVelocity; }
    void SetAngularVelocity(const Vector3& velocity);

    // Ignored by kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Moves the body there in the next fixed step; the transform follows after that step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void WakeUp();

    static FieldList ContentFields();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    friend class detail::PhysicsRegistry;
    friend class detail::PoseSync;
    friend class detail::VolumeBuilder;
    friend class detail::WakeRules;

    void Changed();

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    RigidbodyConstraints m_Constraints = RigidbodyConstraints::None;

    // Mirrors of the simulated state, current after every step and every change made here.
    Vector3 m_Velocity{0, 0, 0};
    Vector3 m_AngularVelocity{0, 0, 0};
    // Continuous push waiting for the next step, in newtons.
    Vector3 m_Force{0, 0, 0};
    bool m_HasMovePosition = false;
    bool m_HasMoveRotation = false;
    Vector3 m_MovePosition{0, 0, 0};
    Quaternion m_MoveRotation{1, 0, 0, 0};

    detail::BodyEntry* m_Entry = nullptr;
};

}  // namespace engine
