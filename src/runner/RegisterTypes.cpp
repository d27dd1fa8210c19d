/*
 * Hands the runner's component and asset types to the type registry, one call per type. The types
 * come from three namespaces, so each is named by its full path.
 */
#include "runner/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "runner/GameManager.h"
#include "runner/Gate.h"
#include "runner/InputManager.h"
#include "runner/ItemPickupTrigger.h"
#include "runner/LevelDefinition.h"
#include "runner/LevelManager.h"
#include "runner/MulGate.h"
#include "runner/PlayerController.h"
#include "runner/Trap.h"
#include "runner/TrapTrigger.h"

namespace crowdbus::runner {

// A new runner type needs its own call here. Spawnable has none: it is a base class, and a derived
// type such as Trap lists the inherited fields in its own registration.
void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<Korvane::Runner::GameManager>(registry);
    engine::RegisterType<MOLVE::Game::Gate>(registry);
    engine::RegisterType<Korvane::Runner::InputManager>(registry);
    engine::RegisterType<Korvane::Gameplay::ItemPickupTrigger>(registry);
    engine::RegisterType<Korvane::Runner::LevelDefinition>(registry);
    engine::RegisterType<Korvane::Runner::LevelManager>(registry);
    engine::RegisterType<MOLVE::Game::MulGate>(registry);
    engine::RegisterType<Korvane::Runner::PlayerController>(registry);
    engine::RegisterType<MOLVE::Game::Trap>(registry);
    engine::RegisterType<MOLVE::Game::TrapTrigger>(registry);
}

}  // namespace crowdbus::runner
