#pragma once

#include <vector>

namespace Korvane::Core {

class AbstractGameEvent;

// Hears shared game events. A listener that goes away leaves every event it was registered with,
// so no event ever calls a listener that no longer exists.
class IGameEventListener {
public:
    virtual void OnEventRaised() = 0;

protected:
    IGameEventListener() = default;
    IGameEventListener(const IGameEventListener&) {}
    IGameEventListener& operator=(const IGameEventListener&) { return *this; }
    virtual ~IGameEventListener();

private:
    friend class AbstractGameEvent;
    std::vector<AbstractGameEvent*> m_RegisteredWith;
};

}  // namespace Korvane::Core
