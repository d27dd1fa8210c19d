#include "framework/utils/CameraExtend.h"

engine::Camera* CameraExtend::MainCamera() {
    if (engine::Camera* cached = mainCamera.Get()) return cached;
    mainCamera = engine::Camera::main();
    return mainCamera.Get();
}

engine::Transform* CameraExtend::transform() {
    engine::Camera* camera = MainCamera();
    return camera != nullptr ? &camera->transform() : nullptr;
}

std::map<std::type_index, engine::Ref<engine::Component>>& CameraExtend::CameraBehaviourMap() {
    static std::map<std::type_index, engine::Ref<engine::Component>> map;
    return map;
}
