#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::bus::road {

// Registers what stands on the road: stations, crowds, the end (src/bus/road/); start-up calls it once, in
// layer order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::bus::road
