#pragma once

#include "flow/states/IState.h"
#include "platform/core/RoutineHandle.h"

namespace Korvane::Core {

// Runs the game-flow graph: enters a state, runs its work as a routine, and once the work has
// ended follows the first valid link, at most one transition per frame.
class StateMachine {
public:
    StateMachine() = default;
    virtual ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    IState* CurrentState() const { return m_CurrentState; }
    bool IsRunning() const { return static_cast<bool>(m_LoopCoroutine); }
    // True while the current state's work runs.
    bool IsWorking() const { return static_cast<bool>(m_CurrentPlayCoroutine); }

    virtual void SetCurrentState(IState* state);
    virtual void Run(IState* state);
    virtual void Run();
    void Stop();

protected:
    virtual engine::Routine Loop();

private:
    engine::Routine Play();
    void Skip();
    void LeaveFinishedState();

    IState* m_CurrentState = nullptr;
    engine::RoutineHandle m_CurrentPlayCoroutine;
    bool m_PlayLock = false;
    engine::RoutineHandle m_LoopCoroutine;
};

}  // namespace Korvane::Core
