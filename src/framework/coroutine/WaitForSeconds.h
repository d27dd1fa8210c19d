#pragma once

#include "framework/coroutine/IWait.h"

namespace MOLVE::Coroutine {

// Counts steps, not clock time: lasts the smallest k >= 1 steps for which subtracting 0.02 k times
// (in single precision) leaves nothing. It rearms itself when it ends, so one object can serve every
// wait of a routine.
class WaitForSeconds final : public IWait {
public:
    explicit WaitForSeconds(float time) : waitTime(time), saveTime(time) {}

    bool Tick() override;

    float waitTime;
    float saveTime;
};

}  // namespace MOLVE::Coroutine
