#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::physics {

// Registers colliders and bodies (src/platform/physics/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::physics
