#include "platform/physics/WakeRules.h"

#include <algorithm>

#include "platform/physics/Rigidbody.h"

namespace engine::detail {

WakeRules::WakeRules(const PhysicsSettings& settings, btCollisionDispatcher& dispatcher)
    : m_Settings(settings), m_Dispatcher(dispatcher) {
    m_LeftBounds.reserve(256);
    m_RestingScratch.reserve(256);
}

void WakeRules::SetMass(BodyEntry& entry, btCollisionShape& shape) {
    const float mass = std::max(entry.rigidbody->m_Mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(mass, inertia);
    entry.body->setMassProps(mass, inertia);
}

void WakeRules::Rest(BodyEntry& entry) {
    btRigidBody& body = *entry.body;
    // No mass makes it a fixed body to the solver and keeps it out of its neighbours' group.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
    entry.resting = true;
}

void WakeRules::StopResting(BodyEntry& entry) {
    btRigidBody& body = *entry.body;
    SetMass(entry, *body.getCollisionShape());
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    entry.resting = false;
}

void WakeRules::Left(BodyEntry& entry) {
    btVector3 min, max;
    entry.body->getAabb(min, max);
    m_LeftBounds.push_back({FromBt(min), FromBt(max)});
}

void WakeRules::WakeRestingAround(const btCollisionObject& volume, const std::vector<BodyEntry*>& bodies) {
    btVector3 min, max;
    volume.getCollisionShape()->getAabb(volume.getWorldTransform(), min, max);
    const btVector3 margin(m_Settings.wakeDepth, m_Settings.wakeDepth, m_Settings.wakeDepth);
    min -= margin;
    max += margin;
    for (BodyEntry* entry : bodies) {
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
void WakeRules::WakeRestingOnLeft(const std::vector<BodyEntry*>& bodies) {
    m_RestingScratch.clear();
    for (BodyEntry* entry : bodies) {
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

void WakeRules::WakeBeforeStep(const std::vector<BodyEntry*>& bodies) {
    if (!m_LeftBounds.empty()) WakeRestingOnLeft(bodies);
    bool anyResting = false;
    for (BodyEntry* entry : bodies) anyResting = anyResting || entry->resting;
    if (anyResting) {
        // Pairs found in the last step, touching or about to: a resting body wakes before a fast
        // body reaches it (so the hit moves it), and when a script moves what it rests on.
        const float wakeSpeed2 = m_Settings.wakeSpeed * m_Settings.wakeSpeed;
        const int manifolds = m_Dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const RestingPair pair = RestingPairOf(*m_Dispatcher.getManifoldByIndexInternal(i));
            if (pair.resting == nullptr) continue;
            // The speed was read just now, after the scripts' pushes (zero for a body asleep).
            const bool fast = pair.other->dynamic && pair.other->speedBeforeStep2 > wakeSpeed2;
            if (pair.other->nudged || fast) Wake(*pair.resting);
        }
    }
    for (BodyEntry* entry : bodies) entry->nudged = false;
}

void WakeRules::WakeTouchedAndRest(const std::vector<BodyEntry*>& bodies) {
    if (!m_Settings.soloSleep) return;
    const float wakeSpeed2 = m_Settings.wakeSpeed * m_Settings.wakeSpeed;
    const int manifolds = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = m_Dispatcher.getManifoldByIndexInternal(i);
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
    for (BodyEntry* entry : bodies) {
        if (!entry->dynamic || entry->resting || !InWorld(entry->body.get())) continue;
        // Still for sleepTime, but held awake by a group that moves.
        if (entry->body->getActivationState() == WANTS_DEACTIVATION) Rest(*entry);
    }
}

}  // namespace engine::detail
