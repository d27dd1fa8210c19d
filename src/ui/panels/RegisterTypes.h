#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::ui::panels {

// Registers the panels and their controls (src/ui/panels/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::ui::panels
