#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::debug {

// Registers the debug actions (src/debug/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::debug
