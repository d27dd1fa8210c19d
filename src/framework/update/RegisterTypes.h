#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::framework {

// Registers the framework's components (src/framework/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::framework
