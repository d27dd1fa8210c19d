#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::ui {

// Registers the interface toolkit's components and assets (src/platform/ui/); start-up calls it once, in
// layer order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::ui
