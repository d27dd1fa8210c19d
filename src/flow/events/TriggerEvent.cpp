#include "flow/events/TriggerEvent.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace Korvane::Core {

void TriggerEvent::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(k_PlayerTag)) return;
    if (AbstractGameEvent* e = m_Event.Get()) e->Raise();
}

}  // namespace Korvane::Core

using Korvane::Core::TriggerEvent;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::TriggerEvent, CROWDBUS_FIELD(TriggerEvent, m_Event))
