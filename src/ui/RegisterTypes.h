#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::ui {

// Registers the panel framework: its components, assets and panels (src/ui/); start-up calls it once, in
// layer order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::ui
