#pragma once

namespace MOLVE::Coroutine {

// Something a stepped routine can park on. Tick() is called once per step while the routine waits on
// it; true means the wait is over and the routine resumes in that same step.
class IWait {
public:
    virtual ~IWait() = default;
    virtual bool Tick() = 0;

protected:
    IWait() = default;
    IWait(const IWait&) = default;
    IWait& operator=(const IWait&) = default;
};

}  // namespace MOLVE::Coroutine
