#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsEntries.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class ContactTracker;
class VolumeBuilder;
class WakeRules;

// The registered colliders and bodies, pooled so that enabling and disabling reuses entries, and
// the structural changes they wait for: a changed collider or body is taken out of the world at
// once and built again at the next flush.
class PhysicsRegistry {
public:
    PhysicsRegistry(btDiscreteDynamicsWorld& world, ContactTracker& contacts, VolumeBuilder& builder,
                    WakeRules& wake);
    // Takes everything out of the world and frees the entries; the world itself stays.
    void Clear();

    void Register(Collider& collider);
    void Unregister(Collider& collider, bool deliverEnds);
    void ColliderChanged(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void Register(Rigidbody& rigidbody);
    void Unregister(Rigidbody& rigidbody);
    void BodyChanged(Rigidbody& rigidbody);

    void MarkDirty(ColliderEntry& entry);
    void MarkDirty(BodyEntry& entry);
    // A new broadphase handle: its pairs are found, and filtered, afresh.
    void Refilter(btCollisionObject& object);
    // Pairs of these layers are filtered again at the next flush.
    void LayersChanged(std::uint32_t layers) { m_ChangedLayers |= layers; }
    // Builds what changed and retunes bodies in place.
    void Flush();
    bool HasDirty() const { return !m_DirtyColliders.empty() || !m_DirtyBodies.empty(); }
    // Destroyed objects leave before the step.
    void RetireDead();

    const std::vector<ColliderEntry*>& Colliders() const { return m_Colliders; }
    const std::vector<BodyEntry*>& Bodies() const { return m_Bodies; }

private:
    void Release(ColliderEntry& entry);
    void Release(BodyEntry& entry);
    // Takes the entry's library objects out of the world (rebuilt at the next flush).
    void Detach(ColliderEntry& entry);
    void Detach(BodyEntry& entry);
    void RebuildColliders(const GameObject& object);

    btDiscreteDynamicsWorld& m_World;
    ContactTracker& m_Contacts;
    VolumeBuilder& m_Builder;
    WakeRules& m_Wake;
    std::uint32_t m_ChangedLayers = 0;  // layers whose pairs must be filtered again

    std::vector<std::unique_ptr<ColliderEntry>> m_ColliderPool;
    std::vector<ColliderEntry*> m_FreeColliders;
    std::vector<ColliderEntry*> m_Colliders;  // registered
    std::vector<ColliderEntry*> m_DirtyColliders;
    std::vector<std::unique_ptr<BodyEntry>> m_BodyPool;
    std::vector<BodyEntry*> m_FreeBodies;
    std::vector<BodyEntry*> m_Bodies;  // registered
    std::vector<BodyEntry*> m_DirtyBodies;
    std::vector<BodyEntry*> m_RetuneBodies;  // property changes, applied in place
    struct DeadEntry {
        ColliderEntry* entry;
        std::uint32_t generation;
    };
    std::vector<DeadEntry> m_DeadScratch;
    std::vector<Rigidbody*> m_DeadBodyScratch;
};

}  // namespace engine::detail
