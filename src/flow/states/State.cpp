#include "flow/states/State.h"

namespace Korvane::Core {

engine::Routine State::Execute() {
    co_await engine::NextFrame{};
    if (m_OnExecute) m_OnExecute();
}

}  // namespace Korvane::Core
