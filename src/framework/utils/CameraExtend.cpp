#include "framework/utils/CameraExtend.h"

#include "platform/core/EngineServices.h"

engine::Camera* CameraExtend::MainCamera() {
    if (engine::Camera* cached = mainCamera.Get()) return cached;
    mainCamera = engine::Camera::main();
    return mainCamera.Get();
}

engine::Transform* CameraExtend::transform() {
    engine::Camera* camera = MainCamera();
    return camera != nullptr ? &camera->transform() : nullptr;
}

namespace {
// The world's camera behaviours, one per type.
struct CameraBehaviours {
    std::map<std::type_index, engine::Ref<engine::Component>> map;
};
}  // namespace

std::map<std::type_index, engine::Ref<engine::Component>>& CameraExtend::CameraBehaviourMap() {
    return engine::detail::RequireServices().services.Get<CameraBehaviours>().map;
}
