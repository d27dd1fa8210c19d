/*
 * Adds the concrete camera components to the given type registry, one call per type.
 */
#include "camera/RegisterTypes.h"

#include "camera/CameraClickBehaviour.h"
#include "camera/CameraDragBehaviour.h"
#include "camera/CameraFollowBehaviour.h"
#include "camera/CameraManager.h"
#include "camera/CameraStackAdditionHelp.h"
#include "camera/DragObject.h"
#include "platform/core/Fields.h"

namespace crowdbus::camera {

// CameraBehaviour is left out because it is abstract. Each type listed also has a
// CROWDBUS_REGISTER_COMPONENT in its own source file, so a new component needs both.
void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<CameraClickBehaviour>(registry);
    engine::RegisterType<CameraDragBehaviour>(registry);
    engine::RegisterType<CameraFollowBehaviour>(registry);
    engine::RegisterType<Korvane::Runner::CameraManager>(registry);
    engine::RegisterType<CameraStackAdditionHelp>(registry);
    engine::RegisterType<DragObject>(registry);
}

}  // namespace crowdbus::camera
