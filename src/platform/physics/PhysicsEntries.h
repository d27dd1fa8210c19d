#pragma once

// The physics library's side of colliders and bodies. Only the physics sources include this.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/Collider.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace engine::detail {

struct BodyEntry;

// What the pair filter and the queries read from a library object's user pointer.
struct VolumeInfo {
    enum class Kind : std::uint8_t { Collider, Body };
    explicit VolumeInfo(Kind kind) : kind(kind) {}
    Kind kind;
    const GameObject* owner = nullptr;
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;
    // Its object has a rigid body (dynamic or kinematic): only such volumes report trigger contacts.
    bool hasBody = false;
};

// A registered (enabled) collider.
struct ColliderEntry : VolumeInfo {
    ColliderEntry() : VolumeInfo(Kind::Collider) {}

    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    // Moves on whenever the entry is released, so pairs can tell a reused entry from theirs.
    std::uint32_t generation = 1;
    std::uint32_t listIndex = 0;
    bool dirty = false;
    bool hasShape = false;
    // Its pairs are being ended; the collider may be freed meanwhile (then `collider` is null).
    bool leaving = false;
    // A solid collider of a rigid body is part of that body's shape instead of a volume of its own.
    BodyEntry* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    Vector3 shapeScale{1, 1, 1};
    std::unique_ptr<btCollisionObject> object;
    // The transform matrix the volume was last placed from.
    Matrix4 synced{0.0f};
};

// A registered (enabled) rigid body.
struct BodyEntry : VolumeInfo {
    BodyEntry() : VolumeInfo(Kind::Body) {}

    Rigidbody* rigidbody = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t listIndex = 0;
    bool dirty = false;
    bool retune = false;  // listed for an in-place property change
    bool kinematic = false;
    bool activeBeforeStep = false;
    // Moved by MovePosition/MoveRotation: the transform follows after the step.
    bool moved = false;
    // Sleeping on its own: held as a fixed body (no mass) until woken.
    bool resting = false;
    // Moved, pushed or resized by a script in this step: what rests on it wakes.
    bool nudged = false;
    // Squared speed when the step began: a hit is judged by the speed it came in with.
    float speedBeforeStep2 = 0.0f;
    // Ordered by serial; child i of the compound shape is solids[i].
    std::vector<ColliderEntry*> solids;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    // Where the body's frame sits in the object's unscaled local space (the solids' mean centre).
    Vector3 centreLocal{0, 0, 0};
    Vector3 scale{1, 1, 1};
    Matrix4 synced{0.0f};
    // The local pose at that time: a world pose that changed with the local one unchanged means
    // a parent moved, and the body rides along.
    Vector3 syncedLocalPosition{0, 0, 0};
    Quaternion syncedLocalRotation{1, 0, 0, 0};
};

// Deeper than this (negative distance) counts as an overlap; touching surfaces do too.
inline constexpr float kTouchDistance = 0.0f;
// Smaller volumes make the library's distance routines unreliable.
inline constexpr float kMinDimension = 1e-4f;

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

inline bool Alive(const Collider& collider) {
    return collider.IsAlive() && collider.gameObject().IsAlive();
}

inline bool InWorld(const btCollisionObject* object) {
    return object != nullptr && object->getBroadphaseHandle() != nullptr;
}

inline const VolumeInfo* Info(const btCollisionObject* object) {
    return object != nullptr ? static_cast<const VolumeInfo*>(object->getUserPointer()) : nullptr;
}

// The collider behind a library object (for a body of several colliders, the one of that child).
inline ColliderEntry* Resolve(const btCollisionObject* object, int childIndex) {
    const VolumeInfo* info = Info(object);
    if (info == nullptr) return nullptr;
    if (info->kind == VolumeInfo::Kind::Collider)
        return const_cast<ColliderEntry*>(static_cast<const ColliderEntry*>(info));
    const auto* body = static_cast<const BodyEntry*>(info);
    if (body->solids.empty()) return nullptr;
    if (!body->compound) return body->solids.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) return nullptr;
    return body->solids[static_cast<std::size_t>(childIndex)];
}

// The collider a query may report: registered, and on an object that has not been destroyed.
inline Collider* LiveCollider(const btCollisionObject* object, int childIndex) {
    const ColliderEntry* entry = Resolve(object, childIndex);
    if (entry == nullptr || entry->leaving || entry->collider == nullptr) return nullptr;
    return Alive(*entry->collider) ? entry->collider : nullptr;
}

inline bool Visible(const btCollisionObject* object, int layerMask, bool triggers) {
    const VolumeInfo* info = Info(object);
    if (info == nullptr || info->owner == nullptr) return false;
    if (((static_cast<std::uint32_t>(layerMask) >> info->layer) & 1u) == 0) return false;
    return triggers || !info->trigger;
}

}  // namespace engine::detail
