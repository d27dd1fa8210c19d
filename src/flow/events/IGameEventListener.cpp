#include "flow/events/IGameEventListener.h"

#include <algorithm>

#include "flow/events/AbstractGameEvent.h"

namespace Korvane::Core {

IGameEventListener::~IGameEventListener() {
    for (AbstractGameEvent* event : m_RegisteredWith)
        event->m_EventListeners.RemoveLast(AbstractGameEvent::Notify{this});
}

}  // namespace Korvane::Core
