#include "platform/physics/Physics2D.h"

#include "platform/physics/PhysicsSystem.h"

namespace engine {

bool Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                        RaycastHit2D& hit) {
    return PhysicsSystem::Current().Raycast2D(origin, direction, distance, layerMask, hit);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                int layerMask) {
    RaycastHit2D hit;
    Raycast(origin, direction, distance, layerMask, hit);
    return hit;
}

}  // namespace engine
