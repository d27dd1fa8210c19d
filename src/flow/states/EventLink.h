#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "flow/states/ILink.h"
#include "platform/core/Object.h"

namespace Korvane::Core {

// Valid once its event has been raised while the link was enabled.
class EventLink final : public ILink, public IGameEventListener {
public:
    EventLink(AbstractGameEvent* gameEvent, IState* nextState)
        : m_NextState(nextState), m_GameEvent(gameEvent) {}

    void Enable() override {
        if (AbstractGameEvent* e = m_GameEvent.Get()) e->AddListener(this);
        m_EventRaised = false;
    }
    void Disable() override {
        if (AbstractGameEvent* e = m_GameEvent.Get()) e->RemoveListener(this);
        m_EventRaised = false;
    }
    void OnEventRaised() override { m_EventRaised = true; }
    bool Validate(IState*& nextState) override {
        nextState = nullptr;
        if (!m_EventRaised) return false;
        nextState = m_NextState;
        return true;
    }

private:
    IState* m_NextState;
    engine::Ref<AbstractGameEvent> m_GameEvent;
    bool m_EventRaised = false;
};

}  // namespace Korvane::Core
