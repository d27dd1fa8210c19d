#include "flow/events/IGameEventListener.h"

#include <algorithm>

#include "flow/events/AbstractGameEvent.h"

namespace Korvane::Core {

IGameEventListener::~IGameEventListener() {
    for (AbstractGameEvent* event : m_RegisteredWith) std::erase(event->m_EventListeners, this);
}

}  // namespace Korvane::Core
