#include "platform/physics/VolumeBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VolumeShapes.h"
#include "platform/physics/WakeRules.h"

namespace engine::detail {

namespace {

// The pair filter decides who meets whom; library groups and masks are left wide open.
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;

// A per-second drag as the library's per-step damping factor: v / (1 + drag * dt) each step.
float DampingFor(float drag) {
    if (!(drag > 0)) return 0.0f;
    const float dt = Time::kFixedDeltaTime;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// The next step moves the body on from its pose and velocity as they are, with no force left over.
void StartFromHere(btRigidBody& body) {
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();
}

}  // namespace

VolumeBuilder::VolumeBuilder(btDiscreteDynamicsWorld& world, const PhysicsSettings& settings)
    : m_World(world), m_Settings(settings) {}

BodyEntry* VolumeBuilder::Build(ColliderEntry& entry) {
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
    if (shape.kind == Collider::Shape::Kind::None) return nullptr;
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
            return &body;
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
    m_World.addCollisionObject(volume.get(), kGroup, kMask);
    // The sweep-and-prune broadphase keeps a volume's bounds for box queries only once they are set.
    m_World.updateSingleAabb(volume.get());
    entry.object = std::move(volume);
    return nullptr;
}

void VolumeBuilder::Build(BodyEntry& entry) {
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
    m_World.addRigidBody(&body, kGroup, kMask);
    m_World.updateSingleAabb(&body);
}

void VolumeBuilder::ApplyMotion(BodyEntry& entry) {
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
        WakeRules::SetMass(entry, *body.getCollisionShape());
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

void VolumeBuilder::Retune(BodyEntry& entry) {
    const bool wasKinematic = entry.kinematic;
    ApplyMotion(entry);
    if (wasKinematic == entry.kinematic) return;
    StartFromHere(*entry.body);
    m_World.updateSingleAabb(entry.body.get());
}

void VolumeBuilder::ApplySettings(BodyEntry& entry) const {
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

}  // namespace engine::detail
