#include "platform/physics/PoseSync.h"

#include "platform/physics/CarriedShift.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VolumeBuilder.h"
#include "platform/physics/VolumeShapes.h"
#include "platform/physics/WakeRules.h"

namespace engine::detail {

PoseSync::PoseSync(btDiscreteDynamicsWorld& world, PhysicsRegistry& registry, WakeRules& wake,
                   CarriedShift& carried)
    : m_World(world), m_Registry(registry), m_Wake(wake), m_Carried(carried) {}

void PoseSync::SyncPoses(bool forQuery) {
    m_Carried.Clear();
    for (BodyEntry* entry : m_Registry.Bodies())
        if (InWorld(entry->body.get())) SyncPose(*entry, forQuery);
    m_Carried.Shift();
    for (ColliderEntry* entry : m_Registry.Colliders())
        if (InWorld(entry->object.get())) SyncPose(*entry, forQuery);
    // Rescaled volumes are rebuilt at their new size.
    if (m_Registry.HasDirty()) m_Registry.Flush();
}

void PoseSync::SyncPose(ColliderEntry& entry, bool forQuery) {
    const Collider& collider = *entry.collider;
    const int layer = entry.owner->Layer();
    if (layer != entry.layer) {
        entry.layer = layer;
        m_Registry.Refilter(*entry.object);
    }
    const Transform& t = collider.transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    if (m == entry.synced) return;
    bool resized = false;
    if (!SameScale(ScaleOf(m), entry.shapeScale)) {
        if (!Rescale(entry, ScaleOf(m))) {
            m_Registry.MarkDirty(entry);
            return;
        }
        resized = true;
    }
    entry.object->setWorldTransform(PoseOf(t, m, collider.Center()));
    if (forQuery || resized || !entry.object->isActive()) m_World.updateSingleAabb(entry.object.get());
    entry.synced = m;
}

// A volume whose scale animates (a body's walls under a tweened scale node, a passenger growing
// in) gets its new size in place: it keeps its broadphase handle, its pairs and their contact
// points, where rebuilding it every step would churn the pair cache and start every contact cold.
bool PoseSync::Rescale(ColliderEntry& entry, const Vector3& scale) {
    if (!entry.object || !entry.shape || entry.collider == nullptr) return false;
    std::unique_ptr<btCollisionShape> made = MakeShape(entry.collider->GetShape(), scale);
    if (!made || made->getShapeType() != entry.shape->getShapeType()) return false;
    entry.object->setCollisionShape(made.get());
    entry.shape = std::move(made);
    entry.shapeScale = scale;
    if (!entry.trigger) {
        m_World.updateSingleAabb(entry.object.get());
        m_Wake.WakeRestingAround(*entry.object, m_Registry.Bodies());
    }
    return true;
}

bool PoseSync::Rescale(BodyEntry& entry, const Vector3& scale) {
    if (entry.solids.size() != 1 || entry.compound || !entry.body) return false;
    ColliderEntry& solid = *entry.solids.front();
    if (!solid.shape || solid.collider == nullptr) return false;
    std::unique_ptr<btCollisionShape> made = MakeShape(solid.collider->GetShape(), scale);
    if (!made || made->getShapeType() != solid.shape->getShapeType()) return false;
    btRigidBody& body = *entry.body;
    body.setCollisionShape(made.get());
    if (entry.dynamic && !entry.resting) {
        WakeRules::SetMass(entry, *made);
        body.updateInertiaTensor();
    }
    solid.shape = std::move(made);
    solid.shapeScale = scale;
    entry.scale = scale;
    return true;
}

void PoseSync::SyncPose(BodyEntry& entry, bool forQuery) {
    btRigidBody& body = *entry.body;
    const int layer = entry.owner->Layer();
    if (layer != entry.layer) {
        entry.layer = layer;
        m_Registry.Refilter(body);
    }
    const Transform& t = entry.rigidbody->transform();
    const Matrix4& m = t.LocalToWorldMatrix();
    if (m == entry.synced) return;
    bool resized = false;
    if (!SameScale(ScaleOf(m), entry.scale)) {
        if (!Rescale(entry, ScaleOf(m))) {
            for (ColliderEntry* solid : entry.solids) m_Registry.MarkDirty(*solid);
            m_Registry.MarkDirty(entry);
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
        WakeRules::Wake(entry);
        entry.nudged = true;
    } else if (!carried) {
        entry.nudged = true;  // a kinematic body moved by script: what rests against it wakes
    }
    if (carried && !resized)
        m_Carried.Add(t.Parent(), FromBt(pose.getOrigin() - was), &body);
    else if (forQuery || resized || !body.isActive())
        m_World.updateSingleAabb(&body);
    VolumeBuilder::Remember(entry, t);
}

void PoseSync::ApplyPending() {
    for (BodyEntry* entry : m_Registry.Bodies()) {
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
                WakeRules::Wake(*entry);
                entry->nudged = true;
            }
            entry->moved = true;
            rigidbody.m_HasMovePosition = false;
            rigidbody.m_HasMoveRotation = false;
        }
        if (entry->dynamic && rigidbody.m_Force != Vector3(0)) {
            WakeRules::Wake(*entry);
            body.applyCentralForce(ToBt(rigidbody.m_Force));
        }
        rigidbody.m_Force = Vector3(0);
        entry->activeBeforeStep = body.isActive();
        entry->speedBeforeStep2 = entry->activeBeforeStep ? body.getLinearVelocity().length2() : 0.0f;
    }
}

void PoseSync::WriteBack() {
    for (BodyEntry* entry : m_Registry.Bodies()) {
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
        VolumeBuilder::Remember(*entry, t);
        if (entry->dynamic) {
            rigidbody.m_Velocity = FromBt(body.getLinearVelocity());
            rigidbody.m_AngularVelocity = FromBt(body.getAngularVelocity());
        }
    }
}

}  // namespace engine::detail
