#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::flow {

// Registers boot, the level sequence, events and the game state (src/flow/); start-up calls it once, in layer
// order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::flow
