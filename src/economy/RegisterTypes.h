#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::economy {

// Registers the upgrade panel (src/economy/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::economy
