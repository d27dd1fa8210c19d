#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::ads {

// Registers the ads, analytics and social start-up components (src/ads/); start-up calls it once,
// in layer order (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::ads
