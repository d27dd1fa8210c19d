#pragma once

#include <vector>

#include "flow/events/IGameEventListener.h"
#include "platform/core/Asset.h"

namespace Korvane::Core {

// A shared signal object, authored once as content and referenced by everyone who raises or hears
// it. Raising calls the listeners last-registered first, then resets the payload.
class AbstractGameEvent : public engine::Asset {
public:
    ~AbstractGameEvent() override;

    void AddListener(IGameEventListener* listener);
    void RemoveListener(IGameEventListener* listener);
    void Raise();
    virtual void Reset() = 0;

    std::size_t ListenerCount() const { return m_EventListeners.size(); }

protected:
    AbstractGameEvent() = default;

private:
    friend class IGameEventListener;
    std::vector<IGameEventListener*> m_EventListeners;
    int m_RaiseIndex = -1;  // the listener being notified, -1 outside a raise
};

}  // namespace Korvane::Core
