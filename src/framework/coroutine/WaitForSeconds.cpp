#include "framework/coroutine/WaitForSeconds.h"

#include "framework/coroutine/Time.h"

namespace MOLVE::Coroutine {

bool WaitForSeconds::Tick() {
    waitTime -= Time::deltaTime;
    if (waitTime > 0.0f) return false;
    waitTime = saveTime;
    return true;
}

}  // namespace MOLVE::Coroutine
