#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Delegate.h"
#include "platform/core/Fields.h"

namespace Korvane::Core {

// A serialisable record embedded in components that hear one event. Its owner adds handlers to
// EventHandler and subscribes while it is enabled.
class GenericGameEventListener final : public IGameEventListener {
public:
    engine::Ref<AbstractGameEvent> m_Event;
    engine::Delegate<> EventHandler;

    GenericGameEventListener() = default;
    GenericGameEventListener(const GenericGameEventListener& other)
        : IGameEventListener(other), m_Event(other.m_Event) {}
    GenericGameEventListener& operator=(const GenericGameEventListener& other) {
        m_Event = other.m_Event;
        return *this;
    }

    void Subscribe() {
        if (AbstractGameEvent* e = m_Event.Get()) e->AddListener(this);
    }
    void Unsubscribe() {
        if (AbstractGameEvent* e = m_Event.Get()) e->RemoveListener(this);
    }
    void OnEventRaised() override { EventHandler.Invoke(); }

    static const engine::FieldList& SerializedFields();
};

}  // namespace Korvane::Core
