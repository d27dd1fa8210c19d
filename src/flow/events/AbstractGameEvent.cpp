#include "flow/events/AbstractGameEvent.h"

#include <algorithm>

namespace Korvane::Core {

AbstractGameEvent::~AbstractGameEvent() {
    for (IGameEventListener* listener : m_EventListeners) std::erase(listener->m_RegisteredWith, this);
}

void AbstractGameEvent::AddListener(IGameEventListener* listener) {
    if (listener == nullptr) return;
    if (std::find(m_EventListeners.begin(), m_EventListeners.end(), listener) != m_EventListeners.end()) return;
    m_EventListeners.push_back(listener);
    listener->m_RegisteredWith.push_back(this);
}

void AbstractGameEvent::RemoveListener(IGameEventListener* listener) {
    auto it = std::find(m_EventListeners.begin(), m_EventListeners.end(), listener);
    if (it == m_EventListeners.end()) return;
    // Removing below the listener being notified shifts it down; follow it, so nobody is
    // skipped or heard twice.
    if (m_RaiseIndex >= 0 && it - m_EventListeners.begin() < m_RaiseIndex) --m_RaiseIndex;
    m_EventListeners.erase(it);
    std::erase(listener->m_RegisteredWith, this);
}

void AbstractGameEvent::Raise() {
    // Backwards, so a listener may remove itself while it is notified.
    const int outer = m_RaiseIndex;
    for (m_RaiseIndex = static_cast<int>(m_EventListeners.size()) - 1; m_RaiseIndex >= 0; --m_RaiseIndex) {
        if (m_RaiseIndex >= static_cast<int>(m_EventListeners.size())) continue;
        m_EventListeners[static_cast<std::size_t>(m_RaiseIndex)]->OnEventRaised();
    }
    m_RaiseIndex = outer;
    Reset();
}

}  // namespace Korvane::Core
