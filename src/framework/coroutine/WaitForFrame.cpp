#include "framework/coroutine/WaitForFrame.h"

#include <limits>

namespace MOLVE::Coroutine {

bool WaitForFrame::Tick() {
    // Held at the floor so a wait left over for ages cannot wrap round to "not over".
    if (waitFrame > std::numeric_limits<std::int32_t>::min()) --waitFrame;
    return waitFrame <= 0;
}

}  // namespace MOLVE::Coroutine
