#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsSettings.h"

namespace engine::detail {

// Solo sleep (see PhysicsSettings::soloSleep): a dynamic body that has been still for the sleep
// time rests as a fixed body on its own, whatever its neighbours do, and these rules say when it
// wakes again: a fast body comes at it, something sinks into it, a script moves what it rests on,
// what it rests on leaves the world, or a wall grows into it.
class WakeRules {
public:
    WakeRules(const PhysicsSettings& settings, btCollisionDispatcher& dispatcher);

    // The body's mass and the inertia of `shape` at that mass.
    static void SetMass(BodyEntry& entry, btCollisionShape& shape);
    static void Wake(BodyEntry& entry) {
        if (entry.resting) StopResting(entry);
        entry.body->activate(true);
    }
    static void Rest(BodyEntry& entry);
    static void StopResting(BodyEntry& entry);

    // A dynamic body is leaving the world: what rested on it wakes before the next step.
    void Left(BodyEntry& entry);
    // A solid volume grew: resting bodies within reach of it wake.
    void WakeRestingAround(const btCollisionObject& volume, const std::vector<BodyEntry*>& bodies);
    // After the scripts' pushes, before the step.
    void WakeBeforeStep(const std::vector<BodyEntry*>& bodies);
    // After the step: bodies hit or sunk into wake, bodies held awake by a moving group rest.
    void WakeTouchedAndRest(const std::vector<BodyEntry*>& bodies);

private:
    struct Bounds {
        Vector3 min, max;
    };
    struct RestingBounds {
        BodyEntry* entry;
        Bounds bounds;
    };

    void WakeRestingOnLeft(const std::vector<BodyEntry*>& bodies);

    const PhysicsSettings& m_Settings;
    btCollisionDispatcher& m_Dispatcher;
    // Bounds of bodies that left the world since the last step: what rested on them must not float.
    std::vector<Bounds> m_LeftBounds;
    std::vector<RestingBounds> m_RestingScratch;
};

}  // namespace engine::detail
