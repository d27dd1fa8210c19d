#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::fx {

// Registers effects, self-animations and the art scene (src/fx/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::fx
