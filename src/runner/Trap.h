#pragma once

#include <limits>

#include "platform/core/MathUtil.h"
#include "platform/core/WorldLocal.h"
#include "platform/physics/Collider.h"
#include "runner/Spawnable.h"

class Passenger;

namespace MOLVE::Game {

// Throws passengers out of the bus: a plain trap a random handful when the bus touches it, a trap
// with trigger parts each passenger one of its parts touches.
class Trap final : public Korvane::Runner::Spawnable {
public:
    bool triggerByChildren = false;

    // How a hit reads (content). A contact within `hitSeconds` of the one before belongs to the
    // same hit: a bladed trap reports every passenger it touches, traps side by side may both
    // touch the bus, and either way the bus is hit once, not once each.
    float hitSeconds = 0.3f;
    float hitShake = 0.12f;  // the bus's visual swings this far, in units, dying away
    float hitShakeSeconds = 0.35f;
    int hitShakeVibrato = 5;
    // The bus's colour at the hit, fading back; the alpha says how far toward it (1: all the way).
    engine::Color hitFlash{1.0f, 0.3f, 0.2f, 0.75f};
    float hitFlashSeconds = 0.3f;
    // Each thrown-out passenger is seen flung this far from the trap over `flingSeconds`, on top
    // of the toss its body flies.
    float flingDistance = 3.0f;
    float flingSeconds = 0.6f;

    // Whether a contact at game time `now` starts a new hit, for any trap; every contact counts
    // as the latest.
    static bool BeginHit(float now, float window);
    // Where a passenger at `passenger` is flung from a trap at `trap`: level, out from the trap,
    // `distance` long; straight back along -z when the two stand on one spot.
    static engine::Vector3 FlingAway(const engine::Vector3& trap, const engine::Vector3& passenger,
                                     float distance);

    // Without a target, a random handful; with a passenger's contact volume, that passenger.
    void ActivateTrap(engine::Collider* target);
    void ResetSpawnable() override {}
    void OnTriggerEnter(engine::Collider& other) override;

    // How many a plain trap throws out of `passengerCount`: 1 up to (count / 2) exclusive, at least 1.
    static int DrawThrowCount(int passengerCount);

protected:
    void Awake() override;

private:
    void Throw(::Passenger& passenger) const;
    void ShowHit() const;

    // Per world, shared by every trap: the bus is the one thing hit.
    static inline engine::WorldLocal<float, struct TrapLastHitTag> s_LastHit{
        std::numeric_limits<float>::lowest()};
};

}  // namespace MOLVE::Game
