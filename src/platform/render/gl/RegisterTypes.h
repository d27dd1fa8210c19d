#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::gl {

// Registers the GL renderer's interface material (src/platform/render/gl/); start-up calls it once, in layer
// order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::gl
