#pragma once

#include "framework/coroutine/Coroutine.h"
#include "framework/coroutine/IWait.h"

namespace MOLVE::Manager {

// Parks a stepped routine until another one has ended (or was stopped).
class WaitForCoroutine final : public MOLVE::Coroutine::IWait {
public:
    explicit WaitForCoroutine(MOLVE::Coroutine::Coroutine coroutine) : m_Coroutine(coroutine) {}
    bool Tick() override { return m_Coroutine.IsDone(); }

private:
    MOLVE::Coroutine::Coroutine m_Coroutine;
};

}  // namespace MOLVE::Manager
