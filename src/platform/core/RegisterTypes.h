#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::core {

// Registers the core types (src/platform/core/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::core
