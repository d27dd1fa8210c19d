#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace MOLVE::Game {

class Trap;

// One part of a trap: reports the passengers it touches to the trap among its parents.
class TrapTrigger final : public engine::Component {
public:
    // Serialised (editor) field: the layer mask of what it reacts to (the first layer in it).
    int mask = 0;

    Trap* GetTrap() const { return trap.Get(); }
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Awake() override;

private:
    engine::Ref<Trap> trap;
};

}  // namespace MOLVE::Game
