#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::bus {

// Registers the bus and its passengers (src/bus/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::bus
