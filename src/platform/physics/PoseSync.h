#pragma once

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicsEntries.h"

namespace engine::detail {

class CarriedShift;
class PhysicsRegistry;
class WakeRules;

// Poses between transforms and the library: before a step, volumes and bodies are placed where
// their transforms are now (objects move by script) and pending moves and forces are applied;
// after it, dynamic bodies write their poses back to their transforms.
class PoseSync {
public:
    PoseSync(btDiscreteDynamicsWorld& world, PhysicsRegistry& registry, WakeRules& wake,
             CarriedShift& carried);

    // Before a step the library refreshes the bounds of what is awake itself; queries need all.
    void SyncPoses(bool forQuery);
    // MovePosition, MoveRotation and forces onto the bodies.
    void ApplyPending();
    void WriteBack();

private:
    void SyncPose(ColliderEntry& entry, bool forQuery);
    void SyncPose(BodyEntry& entry, bool forQuery);
    bool Rescale(ColliderEntry& entry, const Vector3& scale);
    bool Rescale(BodyEntry& entry, const Vector3& scale);

    btDiscreteDynamicsWorld& m_World;
    PhysicsRegistry& m_Registry;
    WakeRules& m_Wake;
    CarriedShift& m_Carried;
};

}  // namespace engine::detail
