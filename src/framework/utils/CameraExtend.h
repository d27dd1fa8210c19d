#pragma once

#include <map>
#include <typeindex>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

// The main camera, cached, and the behaviour components on it.
class CameraExtend {
public:
    static engine::Camera* MainCamera();
    static engine::Transform* transform();

    // Cached per type; looked up again when the cached entry is empty or its camera is gone.
    template <typename T>
    static T* GetBehaviour() {
        auto it = CameraBehaviourMap().find(std::type_index(typeid(T)));
        if (it != CameraBehaviourMap().end()) {
            if (engine::Component* cached = it->second.Get()) return static_cast<T*>(cached);
        }
        engine::Camera* camera = MainCamera();
        T* found = camera != nullptr ? camera->gameObject().GetComponent<T>() : nullptr;
        CameraBehaviourMap()[std::type_index(typeid(T))] = found;
        return found;
    }

private:
    static std::map<std::type_index, engine::Ref<engine::Component>>& CameraBehaviourMap();
    static inline engine::Ref<engine::Camera> mainCamera;
};
