#include "framework/coroutine/Coroutine.h"

#include "framework/coroutine/CoroutineManager.h"

namespace MOLVE::Coroutine {

bool Coroutine::MoveNext() const {
    return m_Manager != nullptr && m_Manager->MoveNext(*this);
}

void Coroutine::Stop() const {
    if (m_Manager != nullptr) m_Manager->StopRoutine(*this);
}

bool Coroutine::IsDone() const {
    return m_Manager == nullptr || m_Manager->IsDone(*this);
}

}  // namespace MOLVE::Coroutine
