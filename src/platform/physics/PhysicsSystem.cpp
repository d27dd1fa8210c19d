#include "platform/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SweepBroadphase.h"

namespace engine {

using detail::Alive;
using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Finite;
using detail::FromBt;
using detail::Info;
using detail::InWorld;
using detail::kMinDimension;
using detail::kTouchDistance;
using detail::Resolve;
using detail::ToBt;
using detail::VolumeInfo;

namespace {

PhysicsSystem* g_Current = nullptr;

std::atomic<std::size_t> g_LibraryAllocations{0};

void* CountedAlloc(std::size_t size) {
    g_LibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountedFree(void* block) {
    std::free(block);
}

// The library's default allocator sits on malloc too, so blocks taken before this are freed alike.
void CountLibraryAllocations() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(CountedAlloc, CountedFree);
        return true;
    }();
    (void)installed;
}

// The pair filter decides who meets whom; library groups and masks are left wide open.
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;
// Volumes beyond these bounds still work, only less efficiently.
const engine::Vector3 kWorldExtent(20000.0f, 2000.0f, 20000.0f);
constexpr unsigned kMaxVolumes = 16384;

Vector3 ScaleOf(const Matrix4& m) {
    return Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
}

bool SameScale(const Vector3& a, const Vector3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::abs(a[i]))) return false;
    return true;
}

// The pose of a volume whose centre sits at `centre` in the object's local space.
btTransform PoseOf(const Transform& t, const Matrix4& m, const Vector3& centre) {
    return btTransform(ToBt(t.Rotation()), ToBt(Vector3(m * Vector4(centre, 1.0f))));
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& shape, const Vector3& scale) {
    switch (shape.kind) {
        case Collider::Shape::Kind::None:
            return nullptr;
        case Collider::Shape::Kind::Box:
            return std::make_unique<btBoxShape>(
                ToBt(glm::max(shape.size * 0.5f * scale, Vector3(kMinDimension))));
        case Collider::Shape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(shape.radius * std::max({scale.x, scale.y, scale.z}), kMinDimension));
        case Collider::Shape::Kind::Capsule: {
            const int a = shape.axis;
            const float r =
                std::max(shape.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]), kMinDimension);
            const float between = std::max(shape.height * scale[a] - 2.0f * r, 0.0f);
            if (a == 0) return std::make_unique<btCapsuleShapeX>(r, between);
            if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
            return std::make_unique<btCapsuleShape>(r, between);
        }
    }
    return nullptr;
}

// A per-second drag as the library's per-step damping factor: v / (1 + drag * dt) each step.
float DampingFor(float drag) {
    if (!(drag > 0)) return 0.0f;
    const float dt = Time::kFixedDeltaTime;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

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

// A library object's user index: whether it is a solid that nothing simulates (a kinematic body, a
// volume without one), read by the dispatcher for every pair in every step.
constexpr int kUnsimulatedSolid = 0;
constexpr int kSimulatedOrTrigger = 1;

// The next step moves the body on from its pose and velocity as they are, with no force left over.
void StartFromHere(btRigidBody& body) {
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();
}

// Two solid volumes meet only when one of them is simulated; a kinematic body against the road
// or another kinematic body is never tested.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override {
        if (body0->getUserIndex() == kUnsimulatedSolid && body1->getUserIndex() == kUnsimulatedSolid) return false;
        return btCollisionDispatcher::needsCollision(body0, body1);
    }
};

}  // namespace

// Owns the system for the life of one World. It sits, hidden, among the world's templates: never
// live, never updated, found by no lookup, and freed by the world's teardown, which is the moment
// the world's physics must go.
class PhysicsSystem::Host final : public Component {
public:
    Host() : m_System(new PhysicsSystem()) {}
    ~Host() override {
        if (World::Exists()) World::Get().RemoveSystem(m_System.get());
        if (g_Current == m_System.get()) g_Current = nullptr;
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    PhysicsSystem& System() { return *m_System; }

private:
    std::unique_ptr<PhysicsSystem> m_System;
};

PhysicsSystem& PhysicsSystem::Current() {
    if (g_Current != nullptr) return *g_Current;
    World& world = World::Get();
    GameObject* holder = GameObject::Create("PhysicsSystem");
    holder->SetHidden(true);
    world.AttachRoot(world.Detach(*holder), world.TemplateScene());
    Host* host = holder->AddComponent<Host>();
    g_Current = &host->System();
    world.AddSystem(g_Current);
    return *g_Current;
}

PhysicsSystem* PhysicsSystem::Find() {
    return g_Current;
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

PhysicsSystem::PhysicsSystem() : m_Contacts(*this) {
    CountLibraryAllocations();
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
    m_Broadphase = std::make_unique<detail::SweepBroadphase>(ToBt(-kWorldExtent), ToBt(kWorldExtent), kMaxVolumes);
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<SleepAwareWorld>(m_Dispatcher.get(), m_Broadphase.get(),
                                                        m_Solver.get(), m_Configuration.get());
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
    // Only awake objects have their bounds refreshed by the step; anything asleep that a script
    // moves is refreshed where the move is picked up (SyncPose). Waiting crowds and the road then
    // cost nothing per step.
    m_World->setForceUpdateAllAabbs(false);
    m_Queries = std::make_unique<detail::PhysicsQueries>(*m_World);
    m_ColliderPool.reserve(512);
    m_Colliders.reserve(512);
    m_DirtyColliders.reserve(512);
    m_BodyPool.reserve(256);
    m_Bodies.reserve(256);
    m_DirtyBodies.reserve(256);
    m_DeadScratch.reserve(64);
    m_DeadBodyScratch.reserve(64);
    m_LeftBounds.reserve(256);
    m_RestingScratch.reserve(256);
    m_RetuneBodies.reserve(256);
    m_Carried.reserve(256);
    m_ShiftScratch.reserve(256);
    SetSettings(m_Settings);
}

PhysicsSystem::~PhysicsSystem() {
    m_Contacts.Clear();
    for (ColliderEntry* entry : m_Colliders) {
        if (entry->collider != nullptr) entry->collider->m_Entry = nullptr;
        if (InWorld(entry->object.get())) m_World->removeCollisionObject(entry->object.get());
    }
    for (BodyEntry* entry : m_Bodies) {
        if (entry->rigidbody != nullptr) entry->rigidbody->m_Entry = nullptr;
        if (InWorld(entry->body.get())) m_World->removeRigidBody(entry->body.get());
    }
    m_BodyPool.clear();
    m_ColliderPool.clear();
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
    for (BodyEntry* entry : m_Bodies)
        if (entry->body) ApplySettings(*entry);
    for (ColliderEntry* entry : m_Colliders) {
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
    m_ChangedLayers |= (1u << a) | (1u << b);
}

bool PhysicsSystem::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw ArgumentError("layer numbers must be between 0 and 31");
    return ((m_IgnoreMask[static_cast<std::size_t>(layer1)] >> layer2) & 1u) != 0;
}

// ---- registration ----

ColliderEntry& PhysicsSystem::AcquireCollider() {
    if (m_FreeColliders.empty()) {
        m_ColliderPool.push_back(std::make_unique<ColliderEntry>());
        return *m_ColliderPool.back();
    }
    ColliderEntry* entry = m_FreeColliders.back();
    m_FreeColliders.pop_back();
    return *entry;
}

void PhysicsSystem::Release(ColliderEntry& entry) {
    ++entry.generation;
    entry.collider = nullptr;
    entry.owner = nullptr;
    entry.body = nullptr;
    entry.dirty = false;
    entry.leaving = false;
    entry.hasShape = false;
    entry.object.reset();
    entry.shape.reset();
    m_FreeColliders.push_back(&entry);
}

BodyEntry& PhysicsSystem::AcquireBody() {
    if (m_FreeBodies.empty()) {
        m_BodyPool.push_back(std::make_unique<BodyEntry>());
        return *m_BodyPool.back();
    }
    BodyEntry* entry = m_FreeBodies.back();
    m_FreeBodies.pop_back();
    return *entry;
}

void PhysicsSystem::Release(BodyEntry& entry) {
    ++entry.generation;
    entry.rigidbody = nullptr;
    entry.owner = nullptr;
    entry.dirty = false;
    entry.moved = false;
    entry.resting = false;
    entry.nudged = false;
    entry.retune = false;
    entry.solids.clear();
    entry.body.reset();
    entry.compound.reset();
    m_FreeBodies.push_back(&entry);
}

void PhysicsSystem::Unlist(ColliderEntry& entry) {
    ColliderEntry* last = m_Colliders.back();
    m_Colliders[entry.listIndex] = last;
    last->listIndex = entry.listIndex;
    m_Colliders.pop_back();
}

void PhysicsSystem::Unlist(BodyEntry& entry) {
    BodyEntry* last = m_Bodies.back();
    m_Bodies[entry.listIndex] = last;
    last->listIndex = entry.listIndex;
    m_Bodies.pop_back();
}

void PhysicsSystem::Register(Collider& collider) {
    if (collider.m_Entry != nullptr && !collider.m_Entry->leaving) return;
    ColliderEntry& entry = AcquireCollider();
    entry.collider = &collider;
    entry.serial = collider.Serial();
    entry.owner = &collider.gameObject();
    entry.layer = collider.gameObject().Layer();
    entry.trigger = collider.IsTrigger();
    entry.dynamic = false;
    entry.listIndex = static_cast<std::uint32_t>(m_Colliders.size());
    m_Colliders.push_back(&entry);
    collider.m_Entry = &entry;
    MarkDirty(entry);
}

void PhysicsSystem::Unregister(Collider& collider, bool deliverEnds) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry == nullptr || entry->leaving) return;
    entry->leaving = true;
    entry->dirty = false;
    Detach(*entry);
    Unlist(*entry);
    // Handlers of the ends may free the collider (its destructor then clears entry->collider) or
    // enable it again under a new entry.
    m_Contacts.Forget(*entry, deliverEnds);
    if (entry->collider != nullptr && entry->collider->m_Entry == entry) entry->collider->m_Entry = nullptr;
    Release(*entry);
}

void PhysicsSystem::ColliderChanged(Collider& collider) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry != nullptr && !entry->leaving) MarkDirty(*entry);
}

void PhysicsSystem::ColliderDestroyed(Collider& collider) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry == nullptr) return;
    if (entry->leaving) {
        entry->collider = nullptr;
        return;
    }
    Unregister(collider, false);
}

void PhysicsSystem::Register(Rigidbody& rigidbody) {
    if (rigidbody.m_Entry != nullptr) return;
    BodyEntry& entry = AcquireBody();
    entry.rigidbody = &rigidbody;
    entry.owner = &rigidbody.gameObject();
    entry.layer = rigidbody.gameObject().Layer();
    entry.kinematic = rigidbody.m_IsKinematic;
    entry.dynamic = !entry.kinematic;
    entry.hasBody = true;
    entry.listIndex = static_cast<std::uint32_t>(m_Bodies.size());
    m_Bodies.push_back(&entry);
    rigidbody.m_Entry = &entry;
    // Solid colliders already on the object join the body; its triggers now report contacts.
    RebuildColliders(rigidbody.gameObject());
    MarkDirty(entry);
}

void PhysicsSystem::RebuildColliders(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (collider != nullptr && collider->m_Entry != nullptr && !collider->m_Entry->leaving)
            MarkDirty(*collider->m_Entry);
    }
}

void PhysicsSystem::Unregister(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry == nullptr) return;
    Detach(*entry);
    // Its solid colliders stay as volumes of their own.
    for (ColliderEntry* solid : entry->solids) solid->body = nullptr;
    entry->solids.clear();
    Unlist(*entry);
    rigidbody.m_Entry = nullptr;
    Release(*entry);
    RebuildColliders(rigidbody.gameObject());
}

void PhysicsSystem::BodyChanged(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry == nullptr) return;
    // Mass, drag, gravity, constraints and the kinematic flag are set on the body where it is:
    // taking it out and back would end and begin its contacts and re-sort the broadphase.
    if (entry->dirty || !InWorld(entry->body.get())) {
        MarkDirty(*entry);
        return;
    }
    if (entry->retune) return;
    entry->retune = true;
    m_RetuneBodies.push_back(entry);
}

void PhysicsSystem::Retire(ColliderEntry& entry) {
    if (entry.collider != nullptr) Unregister(*entry.collider, true);
}

// ---- structural changes ----

void PhysicsSystem::MarkDirty(ColliderEntry& entry) {
    Detach(entry);
    if (entry.dirty) return;
    entry.dirty = true;
    m_DirtyColliders.push_back(&entry);
}

void PhysicsSystem::MarkDirty(BodyEntry& entry) {
    Detach(entry);
    if (entry.dirty) return;
    entry.dirty = true;
    m_DirtyBodies.push_back(&entry);
}

void PhysicsSystem::Detach(ColliderEntry& entry) {
    if (entry.object) {
        if (InWorld(entry.object.get())) m_World->removeCollisionObject(entry.object.get());
        entry.object.reset();
    }
    if (entry.body != nullptr) {
        BodyEntry& body = *entry.body;
        body.solids.erase(std::remove(body.solids.begin(), body.solids.end(), &entry), body.solids.end());
        entry.body = nullptr;
        // Out of the world before the shape it uses goes.
        MarkDirty(body);
    }
    entry.shape.reset();
    entry.hasShape = false;
}

void PhysicsSystem::Detach(BodyEntry& entry) {
    if (!InWorld(entry.body.get())) return;
    if (entry.dynamic) {
        btVector3 min, max;
        entry.body->getAabb(min, max);
        m_LeftBounds.push_back({FromBt(min), FromBt(max)});
    }
    m_World->removeRigidBody(entry.body.get());
    entry.resting = false;
}

void PhysicsSystem::Refilter(btCollisionObject& object) {
    // A new broadphase handle: its pairs are found, and filtered, afresh.
    m_World->refreshBroadphaseProxy(&object);
    m_World->updateSingleAabb(&object);
}

void PhysicsSystem::Flush() {
    if (m_ChangedLayers != 0) {
        // Pairs already found were filtered under the old matrix.
        const std::uint32_t changed = m_ChangedLayers;
        m_ChangedLayers = 0;
        for (ColliderEntry* entry : m_Colliders)
            if (InWorld(entry->object.get()) && ((changed >> entry->layer) & 1u) != 0)
                Refilter(*entry->object);
        for (BodyEntry* entry : m_Bodies)
            if (InWorld(entry->body.get()) && ((changed >> entry->layer) & 1u) != 0) Refilter(*entry->body);
    }
    // By index: building a collider may mark its body dirty.
    for (std::size_t i = 0; i < m_DirtyColliders.size(); ++i) {
        ColliderEntry* entry = m_DirtyColliders[i];
        if (!entry->dirty) continue;
        entry->dirty = false;
        Build(*entry);
    }
    m_DirtyColliders.clear();
    for (std::size_t i = 0; i < m_DirtyBodies.size(); ++i) {
        BodyEntry* entry = m_DirtyBodies[i];
        if (!entry->dirty) continue;
        entry->dirty = false;
        Build(*entry);
    }
    m_DirtyBodies.clear();
    for (BodyEntry* entry : m_RetuneBodies) {
        if (!entry->retune) continue;
        entry->retune = false;
        if (!entry->dirty && InWorld(entry->body.get())) Retune(*entry);
    }
    m_RetuneBodies.clear();
}

void PhysicsSystem::Build(ColliderEntry& entry) {
    Collider& collider = *entry.collider;
    GameObject& object = collider.gameObject();
    entry.owner = &object;
    entry.layer = object.Layer();
    entry.trigger = collider.IsTrigger();
    entry.dynamic = false;
    const Transform& t = collider.transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    entry.synced = m;
    Rigidbody* rigidbody = object.GetComponent<Rigidbody>();
    if (rigidbody != nullptr && rigidbody->m_Entry == nullptr) rigidbody = nullptr;
    entry.hasBody = rigidbody != nullptr;
    const Collider::Shape shape = collider.GetShape();
    if (shape.kind == Collider::Shape::Kind::None) return;
    entry.shapeScale = ScaleOf(m);
    entry.shape = MakeShape(shape, entry.shapeScale);
    entry.hasShape = true;

    if (!entry.trigger) {
        if (rigidbody != nullptr) {
            BodyEntry& body = *rigidbody->m_Entry;
            const auto at = std::lower_bound(
                body.solids.begin(), body.solids.end(), &entry,
                [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
            body.solids.insert(at, &entry);
            entry.body = &body;
            MarkDirty(body);
            return;
        }
    }

    auto volume = std::make_unique<btCollisionObject>();
    volume->setCollisionShape(entry.shape.get());
    volume->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (entry.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    volume->setFriction(m_Settings.friction);
    volume->setRestitution(m_Settings.restitution);
    volume->setUserPointer(static_cast<VolumeInfo*>(&entry));
    volume->setUserIndex(entry.trigger ? kSimulatedOrTrigger : kUnsimulatedSolid);
    volume->setWorldTransform(PoseOf(t, m, collider.Center()));
    // A solid volume is inert: it meets awake bodies only, and sleeping bodies resting on it cost
    // nothing. A trigger stays awake to keep reporting bodies that sleep inside it.
    if (!entry.trigger) volume->setActivationState(ISLAND_SLEEPING);
    m_World->addCollisionObject(volume.get(), kGroup, kMask);
    // The sweep-and-prune broadphase keeps a volume's bounds for box queries only once they are set.
    m_World->updateSingleAabb(volume.get());
    entry.object = std::move(volume);
}

void PhysicsSystem::Build(BodyEntry& entry) {
    Rigidbody& rigidbody = *entry.rigidbody;
    GameObject& object = rigidbody.gameObject();
    const Transform& t = rigidbody.transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    entry.owner = &object;
    entry.layer = object.Layer();
    entry.kinematic = rigidbody.m_IsKinematic;
    entry.dynamic = !entry.kinematic;
    entry.hasBody = true;
    entry.scale = ScaleOf(m);
    Remember(entry, t);
    entry.moved = false;
    entry.resting = false;

    btCollisionShape* shape = nullptr;
    entry.compound.reset();
    if (entry.solids.empty()) {
        if (!entry.empty) entry.empty = std::make_unique<btEmptyShape>();
        shape = entry.empty.get();
        entry.centreLocal = Vector3(0);
    } else if (entry.solids.size() == 1) {
        shape = entry.solids.front()->shape.get();
        entry.centreLocal = entry.solids.front()->collider->Center();
    } else {
        Vector3 centre(0);
        for (const ColliderEntry* solid : entry.solids) centre += solid->collider->Center();
        centre /= static_cast<float>(entry.solids.size());
        entry.centreLocal = centre;
        entry.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(entry.solids.size()));
        for (const ColliderEntry* solid : entry.solids) {
            const btTransform local(btQuaternion::getIdentity(),
                                    ToBt(entry.scale * (solid->collider->Center() - centre)));
            entry.compound->addChildShape(local, solid->shape.get());
        }
        shape = entry.compound.get();
    }

    if (!entry.body) {
        const btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
        entry.body = std::make_unique<btRigidBody>(info);
    } else {
        entry.body->setCollisionShape(shape);
    }
    btRigidBody& body = *entry.body;
    body.setUserPointer(static_cast<VolumeInfo*>(&entry));
    ApplyMotion(entry);
    // Spinning bodies keep their axis as players expect, not as a gyroscope would.
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.setWorldTransform(PoseOf(t, m, entry.centreLocal));
    StartFromHere(body);
    m_World->addRigidBody(&body, kGroup, kMask);
    m_World->updateSingleAabb(&body);
}

void PhysicsSystem::Remember(BodyEntry& entry, const Transform& t) {
    entry.synced = t.LocalToWorldMatrix();
    entry.syncedLocalPosition = t.LocalPosition();
    entry.syncedLocalRotation = t.LocalRotation();
}

void PhysicsSystem::ApplyMotion(BodyEntry& entry) {
    Rigidbody& rigidbody = *entry.rigidbody;
    btRigidBody& body = *entry.body;
    entry.kinematic = rigidbody.m_IsKinematic;
    entry.dynamic = !entry.kinematic;
    entry.resting = false;
    body.setUserIndex(entry.dynamic ? kSimulatedOrTrigger : kUnsimulatedSolid);
    if (entry.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        rigidbody.m_Velocity = Vector3(0);
        rigidbody.m_AngularVelocity = Vector3(0);
    } else {
        SetMass(entry, *body.getCollisionShape());
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                            btCollisionObject::CF_KINEMATIC_OBJECT));
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setLinearVelocity(ToBt(rigidbody.m_Velocity));
        body.setAngularVelocity(ToBt(rigidbody.m_AngularVelocity));
    }
    body.updateInertiaTensor();
    ApplySettings(entry);
}

void PhysicsSystem::Retune(BodyEntry& entry) {
    const bool wasKinematic = entry.kinematic;
    ApplyMotion(entry);
    if (wasKinematic == entry.kinematic) return;
    StartFromHere(*entry.body);
    m_World->updateSingleAabb(entry.body.get());
}

void PhysicsSystem::ApplySettings(BodyEntry& entry) const {
    const Rigidbody& rigidbody = *entry.rigidbody;
    btRigidBody& body = *entry.body;
    const RigidbodyConstraints c = rigidbody.m_Constraints;
    const auto factor = [c](RigidbodyConstraints axis) { return Any(c & axis) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(factor(RigidbodyConstraints::FreezePositionX),
                                   factor(RigidbodyConstraints::FreezePositionY),
                                   factor(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(factor(RigidbodyConstraints::FreezeRotationX),
                                    factor(RigidbodyConstraints::FreezeRotationY),
                                    factor(RigidbodyConstraints::FreezeRotationZ)));
    body.setDamping(DampingFor(rigidbody.m_Drag), DampingFor(rigidbody.m_AngularDrag));
    body.setSleepingThresholds(m_Settings.sleepLinearThreshold, m_Settings.sleepAngularThreshold);
    body.setFriction(m_Settings.friction);
    body.setRestitution(m_Settings.restitution);
    body.setRollingFriction(m_Settings.rollingFriction);
    body.setSpinningFriction(m_Settings.rollingFriction);
    if (rigidbody.m_UseGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(m_Settings.gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// ---- the step ----

void PhysicsSystem::OnFixedStep(float dt) {
    RetireDead();
    static_cast<detail::SweepBroadphase&>(*m_Broadphase).Compact();
    Flush();
    SyncPoses(false);
    ApplyPending();
    ForgetTriggerPoints();
    WakeBeforeStep();
    gDeactivationTime = m_Settings.sleepTime;
    m_World->stepSimulation(dt, 0);
    WakeTouchedAndRest();
    WriteBack();
    CollectOverlaps();
    m_Contacts.Dispatch();
}

void PhysicsSystem::RetireDead() {
    // Destroyed objects stay registered until their disable at the end of the frame; they leave
    // now, so nothing meets them in this step and their contacts end.
    m_DeadScratch.clear();
    for (ColliderEntry* entry : m_Colliders)
        if (entry->collider != nullptr && !Alive(*entry->collider))
            m_DeadScratch.push_back({entry, entry->generation});
    for (const DeadEntry& dead : m_DeadScratch)
        if (dead.entry->generation == dead.generation && dead.entry->collider != nullptr)
            Unregister(*dead.entry->collider, true);
    m_DeadBodyScratch.clear();
    for (BodyEntry* entry : m_Bodies) {
        const Rigidbody& rigidbody = *entry->rigidbody;
        if (!rigidbody.IsAlive() || !rigidbody.gameObject().IsAlive())
            m_DeadBodyScratch.push_back(entry->rigidbody);
    }
    for (Rigidbody* rigidbody : m_DeadBodyScratch) Unregister(*rigidbody);
}

void PhysicsSystem::SyncPoses(bool forQuery) {
    m_Carried.clear();
    for (BodyEntry* entry : m_Bodies)
        if (InWorld(entry->body.get())) SyncPose(*entry, forQuery);
    ShiftCarried();
    for (ColliderEntry* entry : m_Colliders)
        if (InWorld(entry->object.get())) SyncPose(*entry, forQuery);
    // Rescaled volumes are rebuilt at their new size.
    if (!m_DirtyColliders.empty() || !m_DirtyBodies.empty()) Flush();
}

// Bodies carried by a moving parent (the load of a driving bus) move in the broadphase as one
// block per parent, then each takes its exact bounds, which is then a step of the axes' grid at
// most (an awake one is placed again where the step takes it). A body that moved apart from the
// block's first one (its parent turned) is only placed.
void PhysicsSystem::ShiftCarried() {
    if (m_Carried.empty()) return;
    std::sort(m_Carried.begin(), m_Carried.end(),
              [](const Carried& a, const Carried& b) { return std::less<>()(a.parent, b.parent); });
    auto& broadphase = static_cast<detail::SweepBroadphase&>(*m_Broadphase);
    for (std::size_t first = 0; first < m_Carried.size();) {
        std::size_t end = first;
        m_ShiftScratch.clear();
        const Vector3 delta = m_Carried[first].delta;
        for (; end < m_Carried.size() && m_Carried[end].parent == m_Carried[first].parent; ++end)
            if (glm::all(glm::lessThan(glm::abs(m_Carried[end].delta - delta), Vector3(1e-3f))))
                m_ShiftScratch.push_back(m_Carried[end].object->getBroadphaseHandle());
        if (m_ShiftScratch.size() > 1) broadphase.ShiftTogether(m_ShiftScratch, ToBt(delta), m_Dispatcher.get());
        first = end;
    }
    for (const Carried& c : m_Carried) m_World->updateSingleAabb(c.object);
}

void PhysicsSystem::SyncPose(ColliderEntry& entry, bool forQuery) {
    const Collider& collider = *entry.collider;
    const int layer = entry.owner->Layer();
    if (layer != entry.layer) {
        entry.layer = layer;
        Refilter(*entry.object);
    }
    const Transform& t = collider.transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    if (m == entry.synced) return;
    bool resized = false;
    if (!SameScale(ScaleOf(m), entry.shapeScale)) {
        if (!Rescale(entry, ScaleOf(m))) {
            MarkDirty(entry);
            return;
        }
        resized = true;
    }
    entry.object->setWorldTransform(PoseOf(t, m, collider.Center()));
    if (forQuery || resized || !entry.object->isActive()) m_World->updateSingleAabb(entry.object.get());
    entry.synced = m;
}

// A volume whose scale animates (a body's walls under a tweened scale node, a passenger growing
// in) gets its new size in place: it keeps its broadphase handle, its pairs and their contact
// points, where rebuilding it every step would churn the pair cache and start every contact cold.
bool PhysicsSystem::Rescale(ColliderEntry& entry, const Vector3& scale) {
    if (!entry.object || !entry.shape || entry.collider == nullptr) return false;
    std::unique_ptr<btCollisionShape> made = MakeShape(entry.collider->GetShape(), scale);
    if (!made || made->getShapeType() != entry.shape->getShapeType()) return false;
    entry.object->setCollisionShape(made.get());
    entry.shape = std::move(made);
    entry.shapeScale = scale;
    if (!entry.trigger) {
        m_World->updateSingleAabb(entry.object.get());
        WakeRestingAround(*entry.object);
    }
    return true;
}

bool PhysicsSystem::Rescale(BodyEntry& entry, const Vector3& scale) {
    if (entry.solids.size() != 1 || entry.compound || !entry.body) return false;
    ColliderEntry& solid = *entry.solids.front();
    if (!solid.shape || solid.collider == nullptr) return false;
    std::unique_ptr<btCollisionShape> made = MakeShape(solid.collider->GetShape(), scale);
    if (!made || made->getShapeType() != solid.shape->getShapeType()) return false;
    btRigidBody& body = *entry.body;
    body.setCollisionShape(made.get());
    if (entry.dynamic && !entry.resting) {
        SetMass(entry, *made);
        body.updateInertiaTensor();
    }
    solid.shape = std::move(made);
    solid.shapeScale = scale;
    entry.scale = scale;
    return true;
}

void PhysicsSystem::SyncPose(BodyEntry& entry, bool forQuery) {
    btRigidBody& body = *entry.body;
    const int layer = entry.owner->Layer();
    if (layer != entry.layer) {
        entry.layer = layer;
        Refilter(body);
    }
    const Transform& t = entry.rigidbody->transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    if (m == entry.synced) return;
    bool resized = false;
    if (!SameScale(ScaleOf(m), entry.scale)) {
        if (!Rescale(entry, ScaleOf(m))) {
            for (ColliderEntry* solid : entry.solids) MarkDirty(*solid);
            MarkDirty(entry);
            return;
        }
        resized = true;
    }
    // Moved by script: a teleport, without the velocity a move would have. A body carried by a
    // moving parent (a passenger aboard the driving bus) keeps sleeping: its walls move with it.
    const bool carried = t.Parent() != nullptr && t.LocalPosition() == entry.syncedLocalPosition &&
                         t.LocalRotation() == entry.syncedLocalRotation;
    const btVector3 was = body.getWorldTransform().getOrigin();
    const btTransform pose = PoseOf(t, m, entry.centreLocal);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (entry.dynamic && (!carried || resized)) {
        Wake(entry);
        entry.nudged = true;
    } else if (!carried) {
        entry.nudged = true;  // a kinematic body moved by script: what rests against it wakes
    }
    if (carried && !resized)
        m_Carried.push_back({t.Parent(), FromBt(pose.getOrigin() - was), &body});  // see ShiftCarried
    else if (forQuery || resized || !body.isActive())
        m_World->updateSingleAabb(&body);
    Remember(entry, t);
}

void PhysicsSystem::ApplyPending() {
    for (BodyEntry* entry : m_Bodies) {
        if (!InWorld(entry->body.get())) continue;
        Rigidbody& rigidbody = *entry->rigidbody;
        btRigidBody& body = *entry->body;
        if (rigidbody.m_HasMovePosition || rigidbody.m_HasMoveRotation) {
            const Transform& t = rigidbody.transform();
            const Vector3 position = rigidbody.m_HasMovePosition ? rigidbody.m_MovePosition : t.Position();
            const Quaternion rotation = rigidbody.m_HasMoveRotation ? rigidbody.m_MoveRotation : t.Rotation();
            const btTransform pose(ToBt(rotation),
                                   ToBt(position + rotation * (entry->scale * entry->centreLocal)));
            // A kinematic body keeps its previous pose as the start of the move, which gives it
            // the velocity that pushes what it meets.
            body.setWorldTransform(pose);
            if (entry->dynamic) {
                body.setInterpolationWorldTransform(pose);
                Wake(*entry);
                entry->nudged = true;
            }
            entry->moved = true;
            rigidbody.m_HasMovePosition = false;
            rigidbody.m_HasMoveRotation = false;
        }
        if (entry->dynamic && rigidbody.m_Force != Vector3(0)) {
            Wake(*entry);
            body.applyCentralForce(ToBt(rigidbody.m_Force));
        }
        rigidbody.m_Force = Vector3(0);
        entry->activeBeforeStep = body.isActive();
        entry->speedBeforeStep2 = entry->activeBeforeStep ? body.getLinearVelocity().length2() : 0.0f;
    }
}

// ---- solo sleep ----

void PhysicsSystem::SetMass(BodyEntry& entry, btCollisionShape& shape) {
    const float mass = std::max(entry.rigidbody->m_Mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(mass, inertia);
    entry.body->setMassProps(mass, inertia);
}

void PhysicsSystem::Wake(BodyEntry& entry) {
    if (entry.resting) StopResting(entry);
    entry.body->activate(true);
}

void PhysicsSystem::Rest(BodyEntry& entry) {
    btRigidBody& body = *entry.body;
    // No mass makes it a fixed body to the solver and keeps it out of its neighbours' group.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
    entry.resting = true;
}

void PhysicsSystem::StopResting(BodyEntry& entry) {
    btRigidBody& body = *entry.body;
    SetMass(entry, *body.getCollisionShape());
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    entry.resting = false;
}

void PhysicsSystem::WakeRestingAround(const btCollisionObject& volume) {
    btVector3 min, max;
    volume.getCollisionShape()->getAabb(volume.getWorldTransform(), min, max);
    const btVector3 margin(m_Settings.wakeDepth, m_Settings.wakeDepth, m_Settings.wakeDepth);
    min -= margin;
    max += margin;
    for (BodyEntry* entry : m_Bodies) {
        if (!entry->resting) continue;
        btVector3 bmin, bmax;
        entry->body->getAabb(bmin, bmax);
        if (TestAabbAgainstAabb2(min, max, bmin, bmax)) Wake(*entry);
    }
}

namespace {
BodyEntry* BodyOf(const btCollisionObject* object) {
    const VolumeInfo* info = Info(object);
    return info != nullptr && info->kind == VolumeInfo::Kind::Body
               ? const_cast<BodyEntry*>(static_cast<const BodyEntry*>(info))
               : nullptr;
}

// A pair of bodies of which exactly one rests; both null otherwise.
struct RestingPair {
    BodyEntry* resting = nullptr;
    BodyEntry* other = nullptr;
};
RestingPair RestingPairOf(const btPersistentManifold& manifold) {
    // A resting body is asleep, and whatever can wake it (a kinematic body, a body moved or pushed
    // by script, a fast one) is awake: most pairs, of two sleepers, end here.
    if (!manifold.getBody0()->isActive() && !manifold.getBody1()->isActive()) return {};
    BodyEntry* a = BodyOf(manifold.getBody0());
    BodyEntry* b = BodyOf(manifold.getBody1());
    if (a == nullptr || b == nullptr || a->resting == b->resting) return {};
    return a->resting ? RestingPair{a, b} : RestingPair{b, a};
}
}  // namespace

// What rested on a body that left, directly or on top of others that did, wakes; the rest of a
// pile (and every other pile) sleeps on. A body rests on another when their bounds touch and its
// centre is well above the other's: neighbours side by side do not pass the wake along.
void PhysicsSystem::WakeRestingOnLeft() {
    m_RestingScratch.clear();
    for (BodyEntry* entry : m_Bodies) {
        if (!entry->resting) continue;
        btVector3 min, max;
        entry->body->getAabb(min, max);
        m_RestingScratch.push_back({entry, {FromBt(min), FromBt(max)}});
    }
    const Vector3 margin(m_Settings.wakeDepth);
    for (std::size_t i = 0; i < m_LeftBounds.size(); ++i) {
        const Bounds below{m_LeftBounds[i].min - margin, m_LeftBounds[i].max + margin};
        const float above = 0.25f * m_LeftBounds[i].min.y + 0.75f * m_LeftBounds[i].max.y;
        for (RestingBounds& candidate : m_RestingScratch) {
            if (!candidate.entry->resting) continue;
            const Bounds& b = candidate.bounds;
            if (0.5f * (b.min.y + b.max.y) <= above) continue;
            if (!TestAabbAgainstAabb2(ToBt(b.min), ToBt(b.max), ToBt(below.min), ToBt(below.max))) continue;
            Wake(*candidate.entry);
            m_LeftBounds.push_back(b);
        }
    }
    m_LeftBounds.clear();
}

void PhysicsSystem::WakeBeforeStep() {
    if (!m_LeftBounds.empty()) WakeRestingOnLeft();
    bool anyResting = false;
    for (BodyEntry* entry : m_Bodies) anyResting = anyResting || entry->resting;
    if (anyResting) {
        // Pairs found in the last step, touching or about to: a resting body wakes before a fast
        // body reaches it (so the hit moves it), and when a script moves what it rests on.
        const float wakeSpeed2 = m_Settings.wakeSpeed * m_Settings.wakeSpeed;
        const int manifolds = m_Dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const RestingPair pair = RestingPairOf(*m_Dispatcher->getManifoldByIndexInternal(i));
            if (pair.resting == nullptr) continue;
            // The speed was read just now, after the scripts' pushes (zero for a body asleep).
            const bool fast = pair.other->dynamic && pair.other->speedBeforeStep2 > wakeSpeed2;
            if (pair.other->nudged || fast) Wake(*pair.resting);
        }
    }
    for (BodyEntry* entry : m_Bodies) entry->nudged = false;
}

void PhysicsSystem::WakeTouchedAndRest() {
    if (!m_Settings.soloSleep) return;
    const float wakeSpeed2 = m_Settings.wakeSpeed * m_Settings.wakeSpeed;
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts == 0) continue;
        // Two resting bodies, or one against the ground, give no pair: nothing moves there.
        const RestingPair pair = RestingPairOf(*manifold);
        if (pair.resting == nullptr || !pair.other->body->isActive()) continue;
        const BodyEntry& other = *pair.other;
        bool wake = std::max(other.speedBeforeStep2, other.body->getLinearVelocity().length2()) > wakeSpeed2;
        for (int c = 0; c < contacts && !wake; ++c)
            wake = manifold->getContactPoint(c).getDistance() < -m_Settings.wakeDepth;
        if (wake) Wake(*pair.resting);
    }
    for (BodyEntry* entry : m_Bodies) {
        if (!entry->dynamic || entry->resting || !InWorld(entry->body.get())) continue;
        // Still for sleepTime, but held awake by a group that moves.
        if (entry->body->getActivationState() == WANTS_DEACTIVATION) Rest(*entry);
    }
}

void PhysicsSystem::WriteBack() {
    for (BodyEntry* entry : m_Bodies) {
        if (!InWorld(entry->body.get())) continue;
        const btRigidBody& body = *entry->body;
        const bool moved = entry->moved;
        entry->moved = false;
        if (entry->kinematic ? !moved : (!entry->activeBeforeStep && !body.isActive() && !moved)) continue;
        Rigidbody& rigidbody = *entry->rigidbody;
        const btTransform& pose = body.getWorldTransform();
        const Quaternion rotation = Quat::Normalized(FromBt(pose.getRotation()));
        const Vector3 position = FromBt(pose.getOrigin()) - rotation * (entry->scale * entry->centreLocal);
        Transform& t = rigidbody.transform();
        t.SetPositionAndRotation(position, rotation);
        Remember(*entry, t);
        if (entry->dynamic) {
            rigidbody.m_Velocity = FromBt(body.getLinearVelocity());
            rigidbody.m_AngularVelocity = FromBt(body.getAngularVelocity());
        }
    }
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
    Flush();
    SyncPoses(true);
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
    Wake(*entry);
    entry->body->setLinearVelocity(ToBt(rigidbody.m_Velocity));
    entry->body->setAngularVelocity(ToBt(rigidbody.m_AngularVelocity));
}

bool PhysicsSystem::IsSleeping(const Rigidbody& rigidbody) const {
    const BodyEntry* entry = rigidbody.m_Entry;
    return entry != nullptr && entry->dynamic && InWorld(entry->body.get()) && !entry->body->isActive();
}

void PhysicsSystem::WakeUp(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry != nullptr && entry->dynamic && InWorld(entry->body.get())) Wake(*entry);
}

std::size_t PhysicsSystem::LibraryAllocationCount() {
    return g_LibraryAllocations.load(std::memory_order_relaxed);
}

bool PhysicsSystem::IsSimulated(const Collider& collider) const {
    const ColliderEntry* entry = collider.m_Entry;
    return entry != nullptr && !entry->leaving && collider.GetShape().kind != Collider::Shape::Kind::None;
}

std::size_t PhysicsSystem::AwakeBodyCount() const {
    return static_cast<std::size_t>(std::count_if(m_Bodies.begin(), m_Bodies.end(), [](const BodyEntry* e) {
        return e->dynamic && InWorld(e->body.get()) && e->body->isActive();
    }));
}

}  // namespace engine
