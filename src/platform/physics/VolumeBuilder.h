#pragma once

#include "platform/core/Transform.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsSettings.h"

namespace engine::detail {

// A library object's user index: whether it is a solid that nothing simulates (a kinematic body, a
// volume without one), read by the dispatcher for every pair in every step.
inline constexpr int kUnsimulatedSolid = 0;
inline constexpr int kSimulatedOrTrigger = 1;

// Makes the library objects of registered colliders and bodies from their components, and sets
// a body's motion and settings on the library body.
class VolumeBuilder {
public:
    VolumeBuilder(btDiscreteDynamicsWorld& world, const PhysicsSettings& settings);

    // A trigger, or a solid of an object without a body, becomes a volume in the world. A solid of
    // a body joins that body's shape instead: the body is returned, to be rebuilt.
    BodyEntry* Build(ColliderEntry& entry);
    void Build(BodyEntry& entry);
    // Kinematic flag, mass and settings onto the library body; Retune does it in place.
    void ApplyMotion(BodyEntry& entry);
    void Retune(BodyEntry& entry);
    void ApplySettings(BodyEntry& entry) const;
    static void Remember(BodyEntry& entry, const Transform& t) {
        entry.synced = t.LocalToWorldMatrix();
        entry.syncedLocalPosition = t.LocalPosition();
        entry.syncedLocalRotation = t.LocalRotation();
    }

private:
    btDiscreteDynamicsWorld& m_World;
    const PhysicsSettings& m_Settings;
};

}  // namespace engine::detail
