#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::bus {

// Registers the bus, its passengers and stations (src/bus/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::bus
