#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::ui {

// Registers the panel framework's assets (src/ui/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::ui
