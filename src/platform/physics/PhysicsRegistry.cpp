#include "platform/physics/PhysicsRegistry.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VolumeBuilder.h"
#include "platform/physics/WakeRules.h"

namespace engine::detail {

PhysicsRegistry::PhysicsRegistry(btDiscreteDynamicsWorld& world, ContactTracker& contacts,
                                 VolumeBuilder& builder, WakeRules& wake)
    : m_World(world), m_Contacts(contacts), m_Builder(builder), m_Wake(wake) {
    m_ColliderPool.reserve(512);
    m_Colliders.reserve(512);
    m_DirtyColliders.reserve(512);
    m_BodyPool.reserve(256);
    m_Bodies.reserve(256);
    m_DirtyBodies.reserve(256);
    m_DeadScratch.reserve(64);
    m_DeadBodyScratch.reserve(64);
    m_RetuneBodies.reserve(256);
}

void PhysicsRegistry::Clear() {
    for (ColliderEntry* entry : m_Colliders) {
        if (entry->collider != nullptr) entry->collider->m_Entry = nullptr;
        if (InWorld(entry->object.get())) m_World.removeCollisionObject(entry->object.get());
    }
    for (BodyEntry* entry : m_Bodies) {
        if (entry->rigidbody != nullptr) entry->rigidbody->m_Entry = nullptr;
        if (InWorld(entry->body.get())) m_World.removeRigidBody(entry->body.get());
    }
    m_BodyPool.clear();
    m_ColliderPool.clear();
}

namespace {
template <class Entry>
Entry& Acquire(std::vector<std::unique_ptr<Entry>>& pool, std::vector<Entry*>& free) {
    if (free.empty()) {
        pool.push_back(std::make_unique<Entry>());
        return *pool.back();
    }
    Entry* entry = free.back();
    free.pop_back();
    return *entry;
}

template <class Entry>
void Unlist(std::vector<Entry*>& list, Entry& entry) {
    Entry* last = list.back();
    list[entry.listIndex] = last;
    last->listIndex = entry.listIndex;
    list.pop_back();
}
}  // namespace

void PhysicsRegistry::Release(ColliderEntry& entry) {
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

void PhysicsRegistry::Release(BodyEntry& entry) {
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

void PhysicsRegistry::Register(Collider& collider) {
    if (collider.m_Entry != nullptr && !collider.m_Entry->leaving) return;
    ColliderEntry& entry = Acquire(m_ColliderPool, m_FreeColliders);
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

void PhysicsRegistry::Unregister(Collider& collider, bool deliverEnds) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry == nullptr || entry->leaving) return;
    entry->leaving = true;
    entry->dirty = false;
    Detach(*entry);
    Unlist(m_Colliders, *entry);
    // Handlers of the ends may free the collider (its destructor then clears entry->collider) or
    // enable it again under a new entry.
    m_Contacts.Forget(*entry, deliverEnds);
    if (entry->collider != nullptr && entry->collider->m_Entry == entry) entry->collider->m_Entry = nullptr;
    Release(*entry);
}

void PhysicsRegistry::ColliderChanged(Collider& collider) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry != nullptr && !entry->leaving) MarkDirty(*entry);
}

void PhysicsRegistry::ColliderDestroyed(Collider& collider) {
    ColliderEntry* entry = collider.m_Entry;
    if (entry == nullptr) return;
    if (entry->leaving) {
        entry->collider = nullptr;
        return;
    }
    Unregister(collider, false);
}

void PhysicsRegistry::Register(Rigidbody& rigidbody) {
    if (rigidbody.m_Entry != nullptr) return;
    BodyEntry& entry = Acquire(m_BodyPool, m_FreeBodies);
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

void PhysicsRegistry::RebuildColliders(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (collider != nullptr && collider->m_Entry != nullptr && !collider->m_Entry->leaving)
            MarkDirty(*collider->m_Entry);
    }
}

void PhysicsRegistry::Unregister(Rigidbody& rigidbody) {
    BodyEntry* entry = rigidbody.m_Entry;
    if (entry == nullptr) return;
    Detach(*entry);
    // Its solid colliders stay as volumes of their own.
    for (ColliderEntry* solid : entry->solids) solid->body = nullptr;
    entry->solids.clear();
    Unlist(m_Bodies, *entry);
    rigidbody.m_Entry = nullptr;
    Release(*entry);
    RebuildColliders(rigidbody.gameObject());
}

void PhysicsRegistry::BodyChanged(Rigidbody& rigidbody) {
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

void PhysicsRegistry::MarkDirty(ColliderEntry& entry) {
    Detach(entry);
    if (entry.dirty) return;
    entry.dirty = true;
    m_DirtyColliders.push_back(&entry);
}

void PhysicsRegistry::MarkDirty(BodyEntry& entry) {
    Detach(entry);
    if (entry.dirty) return;
    entry.dirty = true;
    m_DirtyBodies.push_back(&entry);
}

void PhysicsRegistry::Detach(ColliderEntry& entry) {
    if (entry.object) {
        if (InWorld(entry.object.get())) m_World.removeCollisionObject(entry.object.get());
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

void PhysicsRegistry::Detach(BodyEntry& entry) {
    if (!InWorld(entry.body.get())) return;
    if (entry.dynamic) m_Wake.Left(entry);
    m_World.removeRigidBody(entry.body.get());
    entry.resting = false;
}

void PhysicsRegistry::Refilter(btCollisionObject& object) {
    // A new broadphase handle: its pairs are found, and filtered, afresh.
    m_World.refreshBroadphaseProxy(&object);
    m_World.updateSingleAabb(&object);
}

void PhysicsRegistry::Flush() {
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
        if (BodyEntry* body = m_Builder.Build(*entry)) MarkDirty(*body);
    }
    m_DirtyColliders.clear();
    for (std::size_t i = 0; i < m_DirtyBodies.size(); ++i) {
        BodyEntry* entry = m_DirtyBodies[i];
        if (!entry->dirty) continue;
        entry->dirty = false;
        m_Builder.Build(*entry);
    }
    m_DirtyBodies.clear();
    for (BodyEntry* entry : m_RetuneBodies) {
        if (!entry->retune) continue;
        entry->retune = false;
        if (!entry->dirty && InWorld(entry->body.get())) m_Builder.Retune(*entry);
    }
    m_RetuneBodies.clear();
}

void PhysicsRegistry::RetireDead() {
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

}  // namespace engine::detail
