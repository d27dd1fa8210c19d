#pragma once

#include "platform/core/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit2D.h"

namespace engine {

// Ray casts in the XY plane, for flat interface-space volumes: every volume counts with its
// outline as seen along the Z axis, whatever its depth.
class Physics2D {
public:
    // The first volume on the ray within distance (Mathf::Infinity for no limit) on a layer in
    // layerMask. A ray that starts inside a volume hits it at distance 0.
    static bool Raycast(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                        RaycastHit2D& hit);
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction,
                                float distance = Mathf::Infinity,
                                int layerMask = Physics::DefaultRaycastLayers);
};

}  // namespace engine
