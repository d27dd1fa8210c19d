#pragma once

#include "flow/events/IGameEventListener.h"
#include "platform/core/Asset.h"
#include "platform/core/Delegate.h"

namespace Korvane::Core {

// A shared signal object, authored once as content and referenced by everyone who raises or hears
// it. Raising calls the listeners last-registered first, then resets the payload. A listener
// removed during a raise is not called by it if it has not been yet; one added waits for the next.
class AbstractGameEvent : public engine::Asset {
public:
    ~AbstractGameEvent() override;

    void AddListener(IGameEventListener* listener);
    void RemoveListener(IGameEventListener* listener);
    void Raise();
    virtual void Reset() = 0;

    std::size_t ListenerCount() const { return m_EventListeners.Count(); }

protected:
    AbstractGameEvent() = default;

private:
    friend class IGameEventListener;

    // One registration: a listener, called by identity.
    struct Notify {
        IGameEventListener* listener = nullptr;
        void operator()() const { listener->OnEventRaised(); }
        explicit operator bool() const { return listener != nullptr; }
        bool operator==(const Notify&) const = default;
    };

    engine::BasicDelegate<Notify> m_EventListeners{engine::DelegateMode::Live};
};

}  // namespace Korvane::Core
