#include "flow/states/DelayState.h"

#include "platform/core/Time.h"

namespace Korvane::Core {

engine::Routine DelayState::Execute() {
    const float start = engine::Time::time();
    while (engine::Time::time() - start < m_DelayInSeconds) co_await engine::NextFrame{};
}

}  // namespace Korvane::Core
