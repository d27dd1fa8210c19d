#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {

// A component with one registered instance. Instance() makes it on a new object named "[Type]"
// that survives scene changes; a copy placed in a scene registers itself at creation, and a
// duplicate destroys its own object (silently).
//
// Deriving classes that override Awake, OnDisable or OnDestroy call the base handler first.
template <typename T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* existing = instance.Get()) return existing;
        engine::GameObject* object = engine::GameObject::Create(BracketName());
        T* component = object->AddComponent<T>();
        instance = component;
        engine::DontDestroyOnLoad(object);
        return component;
    }

    // True once any T component has been disabled; the application is then shutting down (or a
    // duplicate removed itself), and nothing should bring a new T into being.
    static bool IsApplicationOut() { return s_IsApplicationOut; }

protected:
    MonoSingleton() = default;

    void Awake() override {
        T* const registered = instance.Get();
        if (registered != nullptr && registered != this) {
            engine::Destroy(&gameObject());
            return;
        }
        instance = static_cast<T*>(this);
    }

    void OnDisable() override { s_IsApplicationOut = true; }

    // A stored reference reads empty from the moment its target is destroyed, so the registration
    // of this component is already gone here, and a newer one is left alone.
    void OnDestroy() override {}

private:
    // Appended piece by piece: "[" + name + "]" trips a false -Wrestrict in optimised GCC 12 builds.
    static std::string BracketName() {
        std::string name(1, '[');
        name += engine::ShortTypeName<T>();
        name += ']';
        return name;
    }

    static inline engine::Ref<T> instance;
    static inline bool s_IsApplicationOut = false;
};

}  // namespace MOLVE::Manager
