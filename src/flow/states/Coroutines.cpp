#include "flow/states/Coroutines.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Korvane::Core {

Coroutines::CoroutineHelper* Coroutines::Instance() {
    if (CoroutineHelper* helper = s_Instance.Get()) return helper;
    engine::GameObject* object = engine::GameObject::Create("Coroutines");
    object->SetHidden(true);
    engine::DontDestroyOnLoad(object);
    s_Instance = object->AddComponent<CoroutineHelper>();
    return s_Instance.Get();
}

engine::RoutineHandle Coroutines::StartCoroutine(engine::Routine routine) {
    return Instance()->StartCoroutine(std::move(routine));
}

void Coroutines::StopCoroutine(engine::RoutineHandle& handle) {
    if (!handle) return;
    // Emptied before the stop: whoever wakes up because of it must see the handle gone.
    const engine::RoutineHandle stopping = handle;
    handle = {};
    if (engine::World::Exists()) engine::World::Get().Routines().Stop(stopping);
}

bool Coroutines::IsRunning(engine::RoutineHandle handle) {
    return engine::World::Exists() && engine::World::Get().Routines().IsRunning(handle);
}

}  // namespace Korvane::Core

CROWDBUS_REGISTER_COMPONENT(Korvane::Core::Coroutines::CoroutineHelper)
