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

    // True once any T component has been disabled in this world; the application is then shutting
    // down (or a duplicate removed itself), and nothing should bring a new T into being. A new
    // world starts with it false.
    static bool IsApplicationOut() {
        if (!engine::World::Exists()) return false;
        const ApplicationOut* out = engine::World::Get().Services().services.template Find<ApplicationOut>();
        return out != nullptr && out->value;
    }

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

    void OnDisable() override { engine::World::Get().template Service<ApplicationOut>().value = true; }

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

    struct ApplicationOut {
        bool value = false;
    };
    // Reads empty in any other world than the one it was set in.
    static inline engine::Ref<T> instance;
};

}  // namespace MOLVE::Manager
