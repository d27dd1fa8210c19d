#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {

// A component with one registered instance. Instance() makes it on a new object named "[Type]"
// that survives scene changes; a copy placed in a scene registers itself at creation, and a
// duplicate destroys its own object.
template <typename T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* existing = s_Instance.Get()) return existing;
        engine::GameObject* object = engine::GameObject::Create("[" + engine::ShortTypeName<T>() + "]");
        T* component = object->AddComponent<T>();
        s_Instance = component;
        engine::DontDestroyOnLoad(object);
        return component;
    }
    static bool IsApplicationOut() { return s_IsApplicationOut; }

protected:
    void Awake() override {
        if (s_Instance.Get() != nullptr && s_Instance.Get() != this) {
            engine::Destroy(&gameObject());
            return;
        }
        s_Instance = static_cast<T*>(this);
    }
    void OnDisable() override { s_IsApplicationOut = true; }
    // The registered reference reads empty from the moment its object is destroyed, so there is
    // nothing left to clear here; deriving classes still call it first.
    void OnDestroy() override {}

private:
    static inline engine::Ref<T> s_Instance;
    static inline bool s_IsApplicationOut = false;
};

}  // namespace MOLVE::Manager
