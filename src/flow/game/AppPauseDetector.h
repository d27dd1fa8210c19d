#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Component.h"

namespace Korvane::Core {

// Turns the application losing focus or being paused into a game event.
class AppPauseDetector final : public engine::Component {
public:
    engine::Ref<AbstractGameEvent> m_PauseEvent;
    bool IsPaused() const { return m_IsPaused; }

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;

private:
    bool m_IsPaused = false;
};

}  // namespace Korvane::Core
