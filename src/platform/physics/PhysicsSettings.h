#pragma once

#include "platform/core/MathUtil.h"

namespace engine {

// Tuning of the simulation. The defaults are chosen for this game's load: up to a couple of
// hundred small bodies packed into the bus, where solver passes and wake-ups dominate the cost.
struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    // Constraint solver passes per step: more is stiffer stacking, fewer is cheaper.
    int solverIterations = 4;
    // A body slower than both thresholds (units/s, radians/s) for sleepTime seconds falls asleep
    // and costs nothing until something touches it. These let a packed bus load rest soon after
    // each boarding (about 15% of a level's physics time against 0.3 / 0.5 / 0.5 s; 0.1 s against
    // 0.2 s saves another 5%). A body dropping from rest passes the linear threshold after 0.06 s,
    // so sleepTime must stay above that or a falling body could stop in the air.
    float sleepLinearThreshold = 0.6f;
    float sleepAngularThreshold = 1.0f;
    float sleepTime = 0.1f;
    // A body that has rested for sleepTime sleeps on its own, even while bodies around it move:
    // it holds still like the ground until a body touching it moves faster than wakeSpeed or
    // sinks into it deeper than wakeDepth, a script moves or pushes it, or a volume it touches
    // changes size. Without it only a whole group of touching bodies sleeps, and a packed bus
    // load, where someone always moves, would never rest.
    // A boarding passenger lands on the load at under 2 units/s and grows into it by a few
    // centimetres: below these the load holds still (4% of a level's physics time against 1.0
    // and 0.02).
    bool soloSleep = true;
    float wakeSpeed = 2.0f;
    float wakeDepth = 0.04f;
    // Penetration is resolved by a separate position pass that adds no energy.
    bool splitImpulse = false;
    // Surface defaults for every volume.
    float friction = 0.6f;
    float restitution = 0.0f;
    // Resistance of bodies to rolling and spinning on a surface. Off by default: in a packed load
    // it adds two constraint rows per contact (about an eighth of a level's physics time) and
    // hardly changes how soon the load sleeps; the passengers' angular drag stops them as well.
    float rollingFriction = 0.0f;
    // Whether ray casts and overlap queries see trigger volumes unless told otherwise.
    bool queriesHitTriggers = true;

    // The physics library's own defaults, to compare against.
    static PhysicsSettings LibraryDefaults() {
        PhysicsSettings s;
        s.solverIterations = 10;
        s.sleepLinearThreshold = 0.8f;
        s.sleepAngularThreshold = 1.0f;
        s.sleepTime = 2.0f;
        s.splitImpulse = true;
        s.friction = 0.5f;
        s.rollingFriction = 0.0f;
        s.soloSleep = false;
        return s;
    }
};

}  // namespace engine
