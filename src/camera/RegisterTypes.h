#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::camera {

// Registers the camera behaviours (src/camera/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::camera
