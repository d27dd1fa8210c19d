#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RaycastHit2D.h"

class btCollisionWorld;

namespace engine {

class Collider;

namespace detail {

// Scene queries against the library's world as it stands (the caller syncs it first). Colliders
// on destroyed objects are never reported.
class PhysicsQueries {
public:
    explicit PhysicsQueries(btCollisionWorld& world) : m_World(world) {}

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 bool triggers, RaycastHit& hit) const;
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    bool triggers, std::vector<RaycastHit>& out) const;
    void OverlapSphere(const Vector3& center, float radius, int layerMask, bool triggers,
                       std::vector<Collider*>& out) const;
    bool Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                   bool triggers, RaycastHit2D& hit) const;

private:
    // The box around every volume in the world (a point at the origin when there is none).
    void Bounds(Vector3& min, Vector3& max) const;
    // A distance that reaches past every volume from `origin`, at most maxDistance.
    float Reach(const Vector3& origin, float maxDistance) const;
    float Reach2D(const Vector2& origin, float maxDistance) const;

    btCollisionWorld& m_World;
};

}  // namespace detail
}  // namespace engine
