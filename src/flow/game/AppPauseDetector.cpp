#include "flow/game/AppPauseDetector.h"

#include "platform/core/Fields.h"

namespace Korvane::Core {

void AppPauseDetector::OnApplicationFocus(bool hasFocus) {
    m_IsPaused = !hasFocus;
    if (!hasFocus) {
        if (AbstractGameEvent* e = m_PauseEvent.Get()) e->Raise();
    }
}

void AppPauseDetector::OnApplicationPause(bool pauseStatus) {
    m_IsPaused = pauseStatus;
    if (pauseStatus) {
        if (AbstractGameEvent* e = m_PauseEvent.Get()) e->Raise();
    }
}

}  // namespace Korvane::Core

using Korvane::Core::AppPauseDetector;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::AppPauseDetector, CROWDBUS_FIELD(AppPauseDetector, m_PauseEvent))
