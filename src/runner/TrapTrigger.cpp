#include "runner/TrapTrigger.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "runner/Trap.h"

namespace MOLVE::Game {

void TrapTrigger::Awake() {
    trap = gameObject().GetComponentInParent<Trap>(true);
}

void TrapTrigger::OnTriggerEnter(engine::Collider& other) {
    // A mask without any layer reacts to nothing. The first layer GetLayerValue would list, found
    // without building its list on every contact.
    if (mask <= 0) return;
    const int firstLayer = static_cast<int>(std::log2(static_cast<float>(mask)));
    if (other.gameObject().Layer() != firstLayer) return;
    if (Trap* owner = trap.Get()) owner->ActivateTrap(&other);
}

}  // namespace MOLVE::Game

using MOLVE::Game::TrapTrigger;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::TrapTrigger, CROWDBUS_FIELD(TrapTrigger, mask))
