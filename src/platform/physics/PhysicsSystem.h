#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RaycastHit2D.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
struct btCollisionAlgorithmCreateFunc;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btPersistentManifold;
struct btBroadphaseProxy;
struct btOverlapFilterCallback;

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
namespace detail {
struct BodyEntry;
struct ColliderEntry;
class PhysicsQueries;
}  // namespace detail

// The physics of one World on the physics library, made on first use and gone with the world.
//
// Each fixed step: structural changes are applied (volumes added, reshaped, bodies rebuilt),
// volumes whose transforms moved are placed there (objects move by script), forces and moves are
// applied, the library steps 0.02 s, dynamic bodies write their poses back to their transforms,
// and trigger overlaps are dispatched as contacts.
//
// A dynamic body whose parent moves rides along without waking (its local pose unchanged): the
// load of a driving bus sleeps once settled, provided the walls that hold it are volumes of a
// child of the bus without a body. Walls on the bus's own kinematic body would keep every body
// they touch awake.
//
// Trigger rule: a pair reports contacts when at least one of the two is a trigger and at least one
// of the two objects has a Rigidbody (dynamic or kinematic): a bus moved by script carries a
// kinematic body. Volumes that nothing simulates (zones, road, scenery) never report each other,
// however they overlap. Two volumes of the same object never meet, and neither do pairs whose
// layers ignore each other.
class PhysicsSystem final : public EngineSystem, private detail::ContactTracker::Owner {
public:
    // The current World's physics, made on first use. Throws when no World exists.
    static PhysicsSystem& Current();
    // The current World's physics if it was made, else null.
    static PhysicsSystem* Find();

    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void OnFixedStep(float dt) override;

    const PhysicsSettings& Settings() const { return m_Settings; }
    void SetSettings(const PhysicsSettings& settings);
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 bool triggers, RaycastHit& hit);
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    bool triggers, std::vector<RaycastHit>& out);
    void OverlapSphere(const Vector3& center, float radius, int layerMask, bool triggers,
                       std::vector<Collider*>& out);
    bool Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                   RaycastHit2D& hit);
    // Applies pending changes and places every volume where its transform is now.
    void SyncTransforms();

    // What the world holds, for tests and tools.
    std::size_t ColliderCount() const { return m_Colliders.size(); }
    std::size_t BodyCount() const { return m_Bodies.size(); }
    std::size_t ActiveContactCount() const { return m_Contacts.ActiveCount(); }
    // Whether the collider's volume takes part in the simulation (registered and with a shape).
    bool IsSimulated(const Collider& collider) const;
    std::size_t AwakeBodyCount() const;
    // Blocks the physics library has taken from the heap in this process (it does not use
    // operator new), for allocation budgets.
    static std::size_t LibraryAllocationCount();

private:
    class Host;
    friend class Collider;
    friend class Rigidbody;

    PhysicsSystem();

    // Component hooks.
    void Register(Collider& collider);
    void Unregister(Collider& collider, bool deliverEnds);
    void ColliderChanged(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void Register(Rigidbody& rigidbody);
    void Unregister(Rigidbody& rigidbody);
    void BodyChanged(Rigidbody& rigidbody);
    // Immediate effects on a body in the world.
    void ApplyVelocity(Rigidbody& rigidbody);
    bool IsSleeping(const Rigidbody& rigidbody) const;
    void WakeUp(Rigidbody& rigidbody);

    void Retire(detail::ColliderEntry& entry) override;

    detail::ColliderEntry& AcquireCollider();
    void Release(detail::ColliderEntry& entry);
    detail::BodyEntry& AcquireBody();
    void Release(detail::BodyEntry& entry);
    void MarkDirty(detail::ColliderEntry& entry);
    void MarkDirty(detail::BodyEntry& entry);
    // Takes the entry's library objects out of the world (rebuilt at the next flush).
    void Detach(detail::ColliderEntry& entry);
    void Detach(detail::BodyEntry& entry);
    void Unlist(detail::ColliderEntry& entry);
    void RebuildColliders(const GameObject& object);
    void Refilter(btCollisionObject& object);
    void Unlist(detail::BodyEntry& entry);

    void Flush();
    void Build(detail::ColliderEntry& entry);
    void Build(detail::BodyEntry& entry);
    // Kinematic flag, mass and settings onto the library body; Retune does it in place.
    void ApplyMotion(detail::BodyEntry& entry);
    void Retune(detail::BodyEntry& entry);
    void ApplySettings(detail::BodyEntry& entry) const;
    static void Remember(detail::BodyEntry& entry, const Transform& t);
    void RetireDead();
    // Before a step the library refreshes the bounds of what is awake itself; queries need all.
    void SyncPoses(bool forQuery);
    void SyncPose(detail::ColliderEntry& entry, bool forQuery);
    void SyncPose(detail::BodyEntry& entry, bool forQuery);
    void ShiftCarried();
    bool Rescale(detail::ColliderEntry& entry, const Vector3& scale);
    bool Rescale(detail::BodyEntry& entry, const Vector3& scale);
    void RefreshLayers();
    void ApplyPending();
    void WriteBack();
    // Solo sleep (see PhysicsSettings::soloSleep).
    // The body's mass and the inertia of `shape` at that mass.
    void SetMass(detail::BodyEntry& entry, btCollisionShape& shape);
    void Wake(detail::BodyEntry& entry);
    void Rest(detail::BodyEntry& entry);
    void StopResting(detail::BodyEntry& entry);
    void WakeRestingAround(const btCollisionObject& volume);
    void WakeRestingOnLeft();
    void WakeBeforeStep();
    void WakeTouchedAndRest();
    static bool InvolvesTrigger(const btPersistentManifold& manifold);
    void ForgetTriggerPoints();
    void CollectOverlaps();
    void PrepareQuery();

    PhysicsSettings m_Settings;
    std::array<std::uint32_t, 32> m_IgnoreMask{};
    // Bounds of bodies that left the world since the last step: what rested on them must not float.
    struct Bounds {
        Vector3 min, max;
    };
    std::vector<Bounds> m_LeftBounds;
    struct RestingBounds {
        detail::BodyEntry* entry;
        Bounds bounds;
    };
    std::vector<RestingBounds> m_RestingScratch;
    std::uint32_t m_ChangedLayers = 0;  // layers whose pairs must be filtered again

    std::unique_ptr<btOverlapFilterCallback> m_Filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_SphereBox;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_BoxSphere;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<detail::PhysicsQueries> m_Queries;

    std::vector<std::unique_ptr<detail::ColliderEntry>> m_ColliderPool;
    std::vector<detail::ColliderEntry*> m_FreeColliders;
    std::vector<detail::ColliderEntry*> m_Colliders;  // registered
    std::vector<detail::ColliderEntry*> m_DirtyColliders;
    std::vector<std::unique_ptr<detail::BodyEntry>> m_BodyPool;
    std::vector<detail::BodyEntry*> m_FreeBodies;
    std::vector<detail::BodyEntry*> m_Bodies;  // registered
    std::vector<detail::BodyEntry*> m_DirtyBodies;
    std::vector<detail::BodyEntry*> m_RetuneBodies;  // property changes, applied in place
    struct Carried {
        const Transform* parent;
        Vector3 delta;
        btCollisionObject* object;
    };
    std::vector<Carried> m_Carried;  // bodies a moving parent carried in this sync
    std::vector<btBroadphaseProxy*> m_ShiftScratch;
    struct DeadEntry {
        detail::ColliderEntry* entry;
        std::uint32_t generation;
    };
    std::vector<DeadEntry> m_DeadScratch;
    std::vector<Rigidbody*> m_DeadBodyScratch;

    detail::ContactTracker m_Contacts;
};

}  // namespace engine
