#pragma once

#include <cstdint>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderEntry;
class PhysicsRegistry;
class PoseSync;
class VolumeBuilder;
}  // namespace detail

// A physics volume. It is in the physics world while it is enabled on an active object: solid
// volumes block bodies; a trigger volume reports begin, persist and end contacts to every
// component of both objects when either object has a Rigidbody (delivered after each fixed step,
// in creation order of the pairs' colliders). A solid volume on an object with an enabled
// Rigidbody is part of that body; any other volume follows its object's transform.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger);
    // In the object's local space (scaled with it).
    Vector3 Center() const { return m_Center; }
    void SetCenter(const Vector3& center);

    // The world-space box around the volume, from the transform as it is now.
    Bounds bounds() const;
    // The enabled Rigidbody on the same object, if any.
    Rigidbody* AttachedRigidbody() const;
    // Increases with every collider made; the order in which simultaneous contacts are reported.
    std::uint64_t Serial() const { return m_Serial; }

    // The volume in the object's local space before scaling; None means no volume at all.
    struct Shape {
        enum class Kind { None, Box, Sphere, Capsule };
        Kind kind = Kind::None;
        Vector3 size{0, 0, 0};  // box
        float radius = 0;       // sphere, capsule
        float height = 0;       // capsule, end to end
        int axis = 1;           // capsule: 0 X, 1 Y, 2 Z
    };

protected:
    Collider();

    virtual Shape GetShape() const { return {}; }
    // Concrete colliders call this when a field that shapes the volume changes.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;

    bool m_IsTrigger = false;
    Vector3 m_Center{0, 0, 0};

private:
    friend class PhysicsSystem;
    friend class detail::PhysicsRegistry;
    friend class detail::PoseSync;
    friend class detail::VolumeBuilder;

    detail::ColliderEntry* m_Entry = nullptr;
    std::uint64_t m_Serial;
};

}  // namespace engine
