#pragma once

#include <functional>

#include "flow/states/AbstractState.h"

namespace Korvane::Core {

// Runs its action one frame after it was entered.
class State final : public AbstractState {
public:
    explicit State(std::function<void()> onExecute) : m_OnExecute(std::move(onExecute)) {}
    engine::Routine Execute() override;

private:
    std::function<void()> m_OnExecute;
};

}  // namespace Korvane::Core
