#include "flow/states/PauseState.h"

#include "platform/core/Time.h"

namespace Korvane::Core {

void PauseState::Enter() {
    engine::Time::SetTimeScale(0);
    if (m_OnPause) m_OnPause();
}

engine::Routine PauseState::Execute() {
    co_await engine::NextFrame{};
}

void PauseState::Exit() {
    engine::Time::SetTimeScale(1);
}

}  // namespace Korvane::Core
