#include "platform/core/Routine.h"

#include <stdexcept>

#include "platform/core/RoutineHost.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this == &other) return *this;
    if (m_Frame) m_Frame.destroy();
    m_Frame = std::exchange(other.m_Frame, {});
    return *this;
}

Routine::~Routine() {
    if (m_Frame) m_Frame.destroy();
}

void Routine::FrameAwaiter::await_suspend(std::coroutine_handle<> frame) const {
    m_Promise->m_Host->SuspendForFrame(m_Promise->m_Slot, frame);
}

void Routine::ConditionAwaiter::await_suspend(std::coroutine_handle<> frame) const {
    const WaitUntil& wait = m_Named != nullptr ? *m_Named : m_Owned;
    m_Promise->m_Host->SuspendUntil(m_Promise->m_Slot, frame, wait.predicate);
}

bool Routine::HandleAwaiter::await_ready() {
    RoutineHost& host = *m_Promise->m_Host;
    if (host.IsSelf(m_Promise->m_Slot, m_Target)) {
        m_Outcome = Outcome::Self;
        return true;
    }
    m_Outcome = host.IsRunning(m_Target) ? Outcome::Suspend : Outcome::Continue;
    // A routine stopped from inside itself must not go on past its next wait, even a finished one.
    if (host.IsStopping(m_Promise->m_Slot)) return false;
    return m_Outcome == Outcome::Continue;
}

void Routine::HandleAwaiter::await_suspend(std::coroutine_handle<> frame) const {
    RoutineHost& host = *m_Promise->m_Host;
    if (host.IsStopping(m_Promise->m_Slot)) return;
    host.SuspendForRoutine(m_Promise->m_Slot, frame, m_Target);
}

void Routine::HandleAwaiter::await_resume() const {
    // It would never be resumed; failing loudly beats a silent hang.
    if (m_Outcome == Outcome::Self) throw std::logic_error("a routine cannot wait for its own end");
}

bool Routine::NestedAwaiter::await_ready() const {
    return !m_Nested && !m_Promise->m_Host->IsStopping(m_Promise->m_Slot);
}

void Routine::NestedAwaiter::await_suspend(std::coroutine_handle<> frame) {
    RoutineHost& host = *m_Promise->m_Host;
    if (!m_Nested || host.IsStopping(m_Promise->m_Slot)) return;
    promise_type& nested = m_Nested.m_Frame.promise();
    nested.m_Host = &host;
    nested.m_Slot = m_Promise->m_Slot;
    nested.m_Continuation = frame;
    host.EnterNested(m_Promise->m_Slot, m_Nested.m_Frame);
}

void Routine::NestedAwaiter::await_resume() const {
    // The nested routine's failure is the awaiting routine's failure unless it catches it.
    if (m_Nested && m_Nested.m_Frame.promise().m_Exception) {
        std::rethrow_exception(m_Nested.m_Frame.promise().m_Exception);
    }
}

void Routine::FinalAwaiter::await_suspend(Frame frame) const noexcept {
    const promise_type& promise = frame.promise();
    promise.m_Host->FrameEnded(promise.m_Slot, promise.m_Continuation);
}

}  // namespace engine
