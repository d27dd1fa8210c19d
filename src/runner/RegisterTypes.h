#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::runner {

// Registers the runner: player, gates, traps and levels (src/runner/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::runner
