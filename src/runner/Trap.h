#pragma once

#include "platform/physics/Collider.h"
#include "runner/Spawnable.h"

namespace MOLVE::Game {

// Throws passengers out of the bus: a plain trap a random handful when the bus touches it, a trap
// with trigger parts each passenger one of its parts touches.
class Trap final : public Korvane::Runner::Spawnable {
public:
    bool triggerByChildren = false;

    // Without a target, a random handful; with a passenger's contact volume, that passenger.
    void ActivateTrap(engine::Collider* target);
    void ResetSpawnable() override {}
    void OnTriggerEnter(engine::Collider& other) override;

    // How many a plain trap throws out of `passengerCount`: 1 up to (count / 2) exclusive, at least 1.
    static int DrawThrowCount(int passengerCount);

protected:
    void Awake() override;
};

}  // namespace MOLVE::Game
