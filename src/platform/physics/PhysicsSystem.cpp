#include "platform/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/WorldSystem.h"
#include "platform/physics/CarriedShift.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/PoseSync.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SweepBroadphase.h"
#include "platform/physics/VolumeBuilder.h"
#include "platform/physics/WakeRules.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Finite;
using detail::Info;
using detail::InWorld;
using detail::kSimulatedOrTrigger;
using detail::kTouchDistance;
using detail::kUnsimulatedSolid;
using detail::Resolve;
using detail::ToBt;
using detail::VolumeInfo;
using detail::WakeRules;

namespace {

std::atomic<std::size_t> g_LibraryAllocations{0};

void* CountedAlloc(std::size_t size) {
    g_LibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountedFree(void* block) {
    std::free(block);
}

// Volumes beyond these bounds still work, only less efficiently.
const engine::Vector3 kWorldExtent(20000.0f, 2000.0f, 20000.0f);
constexpr unsigned kMaxVolumes = 16384;

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const std::array<std::uint32_t, 32>& ignore) : m_Ignore(ignore) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        // A box taken out of the world, waiting to be dropped from the broadphase.
        if (proxy0->m_clientObject == nullptr || proxy1->m_clientObject == nullptr) return false;
        const VolumeInfo* a = Info(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const VolumeInfo* b = Info(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (a == nullptr || b == nullptr) return true;
        if (a->owner == b->owner) return false;
        if (((m_Ignore[static_cast<std::size_t>(a->layer)] >> b->layer) & 1u) != 0) return false;
        // Contacts need a trigger and a body on either side; solid volumes meet only when one of
        // them is simulated.
        if (a->trigger || b->trigger) return a->hasBody || b->hasBody;
        // Kinematic bodies keep their pairs, so turning one dynamic needs no new search; the
        // dispatcher skips the pairs of two solids that nothing simulates.
        return a->hasBody || b->hasBody;
    }

private:
    const std::array<std::uint32_t, 32>& m_Ignore;
};

// Two solid volumes meet only when one of them is simulated; a kinematic body against the road
// or another kinematic body is never tested.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override {
        if (body0->getUserIndex() == kUnsimulatedSolid && body1->getUserIndex() == kUnsimulatedSolid)
            return false;
        return btCollisionDispatcher::needsCollision(body0, body1);
    }

    // The library's pass over the pair cache, with the pairs that would be turned away at once
    // (two sleepers, two solids nothing simulates) skipped in the loop itself instead of through
    // two virtual calls each. Most pairs of a level are such pairs: the waiting crowds and
    // everything resting on the road. Same pairs, same order, same near callback for the rest.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher*) override {
        btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
        const btNearCallback near = getNearCallback();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (a != nullptr && b != nullptr) {
                if (!a->isActive() && !b->isActive()) continue;
                if (a->getUserIndex() == kUnsimulatedSolid && b->getUserIndex() == kUnsimulatedSolid)
                    continue;
            }
            near(pair, *this, info);
        }
    }
};

}  // namespace

// One per world, in its service table: made on first use, stepped as one of its systems, and torn
// down with its services after every object has gone.
PhysicsSystem& PhysicsSystem::Current() {
    return CurrentSystem<PhysicsSystem>([] { return std::unique_ptr<PhysicsSystem>(new PhysicsSystem()); });
}

PhysicsSystem* PhysicsSystem::Find() {
    return FindService<PhysicsSystem>();
}

namespace {
// The library integrates every non-static body ahead of collision detection, asleep or not; a
// sleeping body has no velocity, so that work leaves it where it is. Waiting crowds are most of the
// bodies in a level, and almost all of them sleep.
class SleepAwareWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
};
}  // namespace

struct PhysicsSystem::Parts {
    explicit Parts(PhysicsSystem& system)
        : wake(system.m_Settings, *system.m_Dispatcher),
          builder(*system.m_World, system.m_Settings),
          registry(*system.m_World, system.m_Contacts, builder, wake),
          carried(*system.m_World, static_cast<detail::SweepBroadphase&>(*system.m_Broadphase),
                  *system.m_Dispatcher),
          poses(*system.m_World, registry, wake, carried) {}

    detail::WakeRules wake;
    detail::VolumeBuilder builder;
    detail::PhysicsRegistry registry;
    detail::CarriedShift carried;
    detail::PoseSync poses;
};

PhysicsSystem::PhysicsSystem() : m_Contacts(*this) {
    m_Filter = std::make_unique<PairFilter>(m_IgnoreMask);
    m_Configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<Dispatcher>(m_Configuration.get());
    // Balls against walls and floors by the direct test rather than the general convex one.
    m_SphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    m_BoxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    m_BoxSphere->m_swapped = true;
    m_Dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_SphereBox.get());
    m_Dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, m_BoxSphere.get());
    // Sweep and prune: the bus's load moves as one block every step, which keeps the sorted axes
    // in order, where a tree would be refitted and re-collided for every passenger.
    m_Broadphase =
        std::make_unique<detail::SweepBroadphase>(ToBt(-kWorldExtent), ToBt(kWorldExtent), kMaxVolumes);
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<SleepAwareWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                m_Configuration.get());
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
    // Only awake objects have their bounds refreshed by the step; anything asleep that a script
    // moves is refreshed where the move is picked up (SyncPose). Waiting crowds and the road then
    // cost nothing per step.
    m_World->setForceUpdateAllAabbs(false);
    m_Queries = std::make_unique<detail::PhysicsQueries>(*m_World);
    m_Parts = std::make_unique<Parts>(*this);
    SetSettings(m_Settings);
}

PhysicsSystem::~PhysicsSystem() {
    m_Contacts.Clear();
    m_Parts->registry.Clear();
    m_Parts.reset();
    m_Queries.reset();
    m_World.reset();
    m_Solver.reset();
    m_Broadphase.reset();
    m_Dispatcher.reset();
    m_BoxSphere.reset();
    m_SphereBox.reset();
    m_Configuration.reset();
}

// ---- settings ----

void PhysicsSystem::SetSettings(const PhysicsSettings& settings) {
    m_Settings = settings;
    m_Settings.solverIterations = std::max(1, settings.solverIterations);
    m_Settings.sleepLinearThreshold = std::max(0.0f, settings.sleepLinearThreshold);
    m_Settings.sleepAngularThreshold = std::max(0.0f, settings.sleepAngularThreshold);
    m_Settings.sleepTime = std::max(0.0f, settings.sleepTime);
    m_Settings.rollingFriction = std::max(0.0f, settings.rollingFriction);
    if (!Finite(m_Settings.gravity)) m_Settings.gravity = PhysicsSettings{}.gravity;
    m_World->setGravity(ToBt(m_Settings.gravity));
    btContactSolverInfo& solver = m_World->getSolverInfo();
    solver.m_numIterations = m_Settings.solverIterations;
    solver.m_splitImpulse = m_Settings.splitImpulse ? 1 : 0;
    for (BodyEntry* entry : m_Parts->registry.Bodies())
        if (entry->body) m_Parts->builder.ApplySettings(*entry);
    for (ColliderEntry* entry : m_Parts->registry.Colliders()) {
        if (!entry->object) continue;
        entry->object->setFriction(m_Settings.friction);
        entry->object->setRestitution(m_Settings.restitution);
    }
}

void PhysicsSystem::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw ArgumentError("layer numbers must be between 0 and 31");
    const auto a = static_cast<std::size_t>(layer1);
    const auto b = static_cast<std::size_t>(layer2);
    const bool was = GetIgnoreLayerCollision(layer1, layer2);
    if (was == ignore) return;
    if (ignore) {
        m_IgnoreMask[a] |= 1u << b;
        m_IgnoreMask[b] |= 1u << a;
    } else {
        m_IgnoreMask[a] &= ~(1u << b);
        m_IgnoreMask[b] &= ~(1u << a);
    }
    m_Parts->registry.LayersChanged((1u << a) | (1u << b));
}

bool PhysicsSystem::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw ArgumentError("layer numbers must be between 0 and 31");
    return ((m_IgnoreMask[static_cast<std::size_t>(layer1)] >> layer2) & 1u) != 0;
}

// ---- registration ----

detail::PhysicsRegistry& PhysicsSystem::Registry() {
    return m_Parts->registry;
}

void PhysicsSystem::Retire(ColliderEntry& entry) {
    if (entry.collider != nullptr) m_Parts->registry.Unregister(*entry.collider, true);
}

// ---- the step ----

void PhysicsSystem::OnFixedStep(float dt) {
    m_Parts->registry.RetireDead();
    static_cast<detail::SweepBroadphase&>(*m_Broadphase).Compact();
    m_Parts->registry.Flush();
    m_Parts->poses.SyncPoses(false);
    m_Parts->poses.ApplyPending();
    ForgetTriggerPoints();
    m_Parts->wake.WakeBeforeStep(m_Parts->registry.Bodies());
    gDeactivationTime = m_Settings.sleepTime;
    m_World->stepSimulation(dt, 0);
    m_Parts->wake.WakeTouchedAndRest(m_Parts->registry.Bodies());
    m_Parts->poses.WriteBack();
    CollectOverlaps();
    m_Contacts.Dispatch();
}

bool PhysicsSystem::InvolvesTrigger(const btPersistentManifold& manifold) {
    return (manifold.getBody0()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 ||
           (manifold.getBody1()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

void PhysicsSystem::ForgetTriggerPoints() {
    // Contact points persist between steps and are only dropped when they drift apart sideways,
    // so a volume passing straight through a trigger would keep its first point for ever. Trigger
    // pairs start every step empty and hold only what that step found.
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() > 0 && InvolvesTrigger(*manifold)) manifold->clearManifold();
    }
}

void PhysicsSystem::CollectOverlaps() {
    m_Contacts.BeginStep();
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        if (!InvolvesTrigger(*manifold)) continue;
        const btCollisionObject* first = manifold->getBody0();
        const btCollisionObject* second = manifold->getBody1();
        // A body made of several colliders shares one manifold among its children: every point
        // names its child.
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() > kTouchDistance) continue;
            ColliderEntry* a = Resolve(first, point.m_index0);
            ColliderEntry* b = Resolve(second, point.m_index1);
            if (a != nullptr && b != nullptr && a != b) m_Contacts.AddOverlap(*a, *b);
        }
    }
}

// ---- queries ----

void PhysicsSystem::PrepareQuery() {
    m_Parts->registry.Flush();
    m_Parts->poses.SyncPoses(true);
}

void PhysicsSystem::SyncTransforms() {
    PrepareQuery();
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                            bool triggers, RaycastHit& hit) {
    PrepareQuery();
    return m_Queries->Raycast(origin, direction, maxDistance, layerMask, triggers, hit);
}

void PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                               int layerMask, bool triggers, std::vector<RaycastHit>& out) {
    PrepareQuery();
    m_Queries->RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
}

void PhysicsSystem::OverlapSphere(const Vector3& center, float radius, int layerMask, bool triggers,
                                  std::vector<Collider*>& out) {
    PrepareQuery();
    m_Queries->OverlapSphere(center, radius, layerMask, triggers, out);
}

bool PhysicsSystem::Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                              RaycastHit2D& hit) {
    PrepareQuery();
    return m_Queries->Raycast2D(origin, direction, distance, layerMask, m_Settings.queriesHitTriggers, hit);
}

// ---- bodies ----

void PhysicsSystem::ApplyVelocity(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry == nullptr || entry->dirty || !entry->dynamic || !InWorld(entry->body.get())) return;
    WakeRules::Wake(*entry);
    entry->body->setLinearVelocity(ToBt(rigidbody.m_Velocity));
    entry->body->setAngularVelocity(ToBt(rigidbody.m_AngularVelocity));
}

bool PhysicsSystem::IsSleeping(const Rigidbody& rigidbody) const {
    const BodyEntry* entry = rigidbody.m_Entry;
    return entry != nullptr && entry->dynamic && InWorld(entry->body.get()) && !entry->body->isActive();
}

void PhysicsSystem::WakeUp(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry != nullptr && entry->dynamic && InWorld(entry->body.get())) WakeRules::Wake(*entry);
}

// The library's default allocator sits on malloc too, so blocks taken before this are freed alike;
// setting the same pair again changes nothing.
void PhysicsSystem::CountLibraryAllocations() {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
}

std::size_t PhysicsSystem::LibraryAllocationCount() {
    return g_LibraryAllocations.load(std::memory_order_relaxed);
}

std::size_t PhysicsSystem::ColliderCount() const {
    return m_Parts->registry.Colliders().size();
}

std::size_t PhysicsSystem::BodyCount() const {
    return m_Parts->registry.Bodies().size();
}

bool PhysicsSystem::IsSimulated(const Collider& collider) const {
    const ColliderEntry* entry = collider.m_Entry;
    return entry != nullptr && !entry->leaving && collider.GetShape().kind != Collider::Shape::Kind::None;
}

std::size_t PhysicsSystem::AwakeBodyCount() const {
    const std::vector<BodyEntry*>& bodies = m_Parts->registry.Bodies();
    return static_cast<std::size_t>(std::count_if(bodies.begin(), bodies.end(), [](const BodyEntry* e) {
        return e->dynamic && InWorld(e->body.get()) && e->body->isActive();
    }));
}

std::size_t PhysicsSystem::OverlappingPairCount() const {
    return static_cast<std::size_t>(m_World->getPairCache()->getNumOverlappingPairs());
}

}  // namespace engine
