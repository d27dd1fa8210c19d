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
class PhysicsRegistry;
}  // namespace detail

// The physics of one World on the physics library, made on first use and gone with the world.
//
// Each fixed step: structural changes are applied (volumes added, reshaped, bodies rebuilt),
// volumes whose transforms moved are placed there (objects move by script), forces and moves are
// applied, the library steps 0.02 s, dynamic bodies write their poses back to their transforms,
// and trigger overlaps are dispatched as contacts.
// Each of those is a part of its own (detail::PhysicsRegistry, VolumeBuilder, PoseSync,
// CarriedShift, WakeRules); this class owns the library world and runs them in that order.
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
    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;
    std::size_t ActiveContactCount() const { return m_Contacts.ActiveCount(); }
    // Whether the collider's volume takes part in the simulation (registered and with a shape).
    bool IsSimulated(const Collider& collider) const;
    std::size_t AwakeBodyCount() const;
    // Pairs of volumes whose bounds overlap, as the broadphase holds them now.
    std::size_t OverlappingPairCount() const;
    // Blocks the physics library has taken from the heap in this process (it does not use
    // operator new), for allocation budgets.
    static std::size_t LibraryAllocationCount();
    // Routes the library's heap through that count; start-up does it once, before any world
    // (engine::physics::RegisterTypes).
    static void CountLibraryAllocations();

private:
    friend class Collider;
    friend class Rigidbody;

    PhysicsSystem();

    // Where components register, unregister and report changes.
    detail::PhysicsRegistry& Registry();
    // Immediate effects on a body in the world.
    void ApplyVelocity(Rigidbody& rigidbody);
    bool IsSleeping(const Rigidbody& rigidbody) const;
    void WakeUp(Rigidbody& rigidbody);

    void Retire(detail::ColliderEntry& entry) override;

    static bool InvolvesTrigger(const btPersistentManifold& manifold);
    void ForgetTriggerPoints();
    void CollectOverlaps();
    void PrepareQuery();

    PhysicsSettings m_Settings;
    std::array<std::uint32_t, 32> m_IgnoreMask{};

    std::unique_ptr<btOverlapFilterCallback> m_Filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_SphereBox;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_BoxSphere;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<detail::PhysicsQueries> m_Queries;

    // The parts OnFixedStep runs in order, made on the library world.
    struct Parts;
    std::unique_ptr<Parts> m_Parts;

    detail::ContactTracker m_Contacts;
};

}  // namespace engine
