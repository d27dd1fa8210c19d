#include "flow/states/StateMachine.h"

#include "flow/states/Coroutines.h"
#include "platform/core/Errors.h"
#include "platform/core/World.h"

namespace Korvane::Core {

StateMachine::~StateMachine() {
    // The routines refer to this machine; none may outlive it.
    if (engine::World::Exists()) {
        Coroutines::StopCoroutine(m_CurrentPlayCoroutine);
        Coroutines::StopCoroutine(m_LoopCoroutine);
    }
}

void StateMachine::SetCurrentState(IState* state) {
    if (state == nullptr) throw engine::ArgumentError("Value cannot be null. (Parameter 'state')");
    if (m_CurrentState != nullptr && m_CurrentPlayCoroutine) {
        Skip();
    } else {
        LeaveFinishedState();
    }
    m_CurrentState = state;
    Coroutines::StartCoroutine(Play());
}

void StateMachine::Run(IState* state) {
    SetCurrentState(state);
    Run();
}

void StateMachine::Run() {
    if (m_LoopCoroutine) return;
    m_LoopCoroutine = Coroutines::StartCoroutine(Loop());
}

void StateMachine::Stop() {
    if (!m_LoopCoroutine) return;
    if (m_CurrentState != nullptr && m_CurrentPlayCoroutine) {
        Skip();
    } else {
        LeaveFinishedState();
    }
    Coroutines::StopCoroutine(m_LoopCoroutine);
    m_CurrentState = nullptr;
}

// A state whose work has ended still holds the lock until it is left; leaving it any other way
// than through a link must exit it too, or the next run could never enter a state again.
void StateMachine::LeaveFinishedState() {
    if (m_CurrentState == nullptr || !m_PlayLock) return;
    m_CurrentState->Exit();
    m_PlayLock = false;
}

void StateMachine::Skip() {
    if (m_CurrentState == nullptr) throw engine::InvalidOperation("CurrentState is null!");
    if (!m_CurrentPlayCoroutine) return;
    Coroutines::StopCoroutine(m_CurrentPlayCoroutine);
    m_CurrentState->Exit();
    m_CurrentPlayCoroutine = {};
    m_PlayLock = false;
}

engine::Routine StateMachine::Play() {
    if (m_PlayLock) co_return;
    m_PlayLock = true;
    m_CurrentState->Enter();
    const engine::RoutineHandle work = Coroutines::StartCoroutine(m_CurrentState->Execute());
    m_CurrentPlayCoroutine = work;
    co_await work;
    // A skipped state's routine wakes up here too; the handle may by then name the next state's work.
    if (m_CurrentPlayCoroutine == work) m_CurrentPlayCoroutine = {};
}

engine::Routine StateMachine::Loop() {
    while (true) {
        IState* next = nullptr;
        if (m_CurrentState != nullptr && !m_CurrentPlayCoroutine && m_CurrentState->ValidateLinks(next)) {
            if (m_PlayLock) {
                m_CurrentState->Exit();
                m_PlayLock = false;
            }
            m_CurrentState->DisableLinks();
            SetCurrentState(next);
            m_CurrentState->EnableLinks();
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace Korvane::Core
