#pragma once

#include <functional>

#include "flow/states/AbstractState.h"

namespace Korvane::Core {

// Stops game time while it is current.
class PauseState final : public AbstractState {
public:
    explicit PauseState(std::function<void()> onPause) : m_OnPause(std::move(onPause)) {}
    std::string Name() const override { return "PauseState"; }
    void Enter() override;
    engine::Routine Execute() override;
    void Exit() override;

private:
    std::function<void()> m_OnPause;
};

}  // namespace Korvane::Core
