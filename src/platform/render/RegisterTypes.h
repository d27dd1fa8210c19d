#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::render {

// Registers scene-side render components and assets (src/platform/render/); start-up calls it once, in layer
// order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::render
