#include "runner/TrapTrigger.h"

#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "runner/Trap.h"

namespace MOLVE::Game {

void TrapTrigger::Awake() {
    trap = gameObject().GetComponentInParent<Trap>(true);
}

void TrapTrigger::OnTriggerEnter(engine::Collider& other) {
    const std::vector<int> layers = Extend::GetLayerValue(mask);
    // A mask without any layer reacts to nothing.
    if (layers.empty() || other.gameObject().Layer() != layers.front()) return;
    if (Trap* owner = trap.Get()) owner->ActivateTrap(&other);
}

}  // namespace MOLVE::Game

using MOLVE::Game::TrapTrigger;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::TrapTrigger, CROWDBUS_FIELD(TrapTrigger, mask))
