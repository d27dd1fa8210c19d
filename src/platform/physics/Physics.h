#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class Collider;

// Whether one query sees trigger volumes.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The physics of the current World: settings, the layer collision matrix and scene queries.
// Queries see every volume where its transform is now (moved objects are synced first) and never
// report a collider whose object has been destroyed.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    static const PhysicsSettings& Settings();
    static void SetSettings(const PhysicsSettings& settings);
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);

    // Ignored pairs of layers neither block each other nor report contacts; an ignore that starts
    // mid-contact ends it (the end is reported). Layers are 0..31.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // The nearest volume on the ray within maxDistance (Mathf::Infinity for no limit) on a layer
    // in layerMask. A ray that starts inside a volume does not hit that volume.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
    // Every volume on the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Volumes touching or inside the ball, in creation order; `out` is cleared first. Returns the
    // count.
    static int OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Places every volume where its transform is now; queries and steps do this themselves.
    static void SyncTransforms();
};

}  // namespace engine
