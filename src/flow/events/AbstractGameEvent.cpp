#include "flow/events/AbstractGameEvent.h"

#include <algorithm>

namespace Korvane::Core {

AbstractGameEvent::~AbstractGameEvent() {
    m_EventListeners.ForEachHandler(
        [this](const Notify& n) { std::erase(n.listener->m_RegisteredWith, this); });
}

void AbstractGameEvent::AddListener(IGameEventListener* listener) {
    if (listener == nullptr) return;
    // Each listener knows the events it is registered with: the same record tells it is held.
    auto& events = listener->m_RegisteredWith;
    if (std::find(events.begin(), events.end(), this) != events.end()) return;
    m_EventListeners.Add(Notify{listener});
    events.push_back(this);
}

void AbstractGameEvent::RemoveListener(IGameEventListener* listener) {
    if (listener == nullptr || !m_EventListeners.RemoveLast(Notify{listener})) return;
    std::erase(listener->m_RegisteredWith, this);
}

void AbstractGameEvent::Raise() {
    // Newest first; a listener may remove itself or others while it is notified.
    m_EventListeners.InvokeNewestFirst();
    Reset();
}

}  // namespace Korvane::Core
