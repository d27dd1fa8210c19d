#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"

namespace Korvane::Core {

// A component reached through one instance that belongs to the scenes: Instance() takes the first
// active T of the loaded scenes, or makes one on a new object named after the type, which goes
// away with the next scene change. A duplicate destroys its own object at creation.
//
// Deriving classes that override Awake call the base handler first.
template <typename T>
class AbstractSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* existing = s_Instance.Get()) return existing;
        if (T* found = engine::FindObjectOfType<T>()) {
            s_Instance = found;
            return found;
        }
        engine::GameObject* object = engine::GameObject::Create(engine::ShortTypeName<T>());
        T* component = object->AddComponent<T>();
        s_Instance = component;
        return component;
    }
    // The loaded instance, or null; unlike Instance() it never makes one. For callers that can do
    // without the manager (a sound in a scene that has no audio manager).
    static T* Loaded() {
        if (T* existing = s_Instance.Get()) return existing;
        if (T* found = engine::FindObjectOfType<T>()) s_Instance = found;
        return s_Instance.Get();
    }

protected:
    AbstractSingleton() = default;

    void Awake() override {
        T* const registered = s_Instance.Get();
        if (registered != nullptr && registered != this) {
            engine::Destroy(&gameObject());
            return;
        }
        s_Instance = static_cast<T*>(this);
    }

private:
    static inline engine::Ref<T> s_Instance;
};

}  // namespace Korvane::Core
