#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return m_GameObject->transform();
}

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    if (World::Exists()) World::Get().OnComponentEnabledChanged(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!m_Running) {
        Log::Warning("Coroutine couldn't be started because '" + m_GameObject->Name() +
                     "' is inactive or the component is disabled");
        return {};
    }
    return World::Get().Routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (World::Exists()) World::Get().Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (World::Exists()) World::Get().Routines().StopAllOwnedBy(this);
}

}  // namespace engine
