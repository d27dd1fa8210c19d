#pragma once

#include "flow/states/AbstractState.h"

namespace Korvane::Core {

// Ends once the given game time has passed since its work started.
class DelayState final : public AbstractState {
public:
    explicit DelayState(float delayInSeconds) : m_DelayInSeconds(delayInSeconds) {}
    std::string Name() const override { return "DelayState"; }
    engine::Routine Execute() override;

private:
    float m_DelayInSeconds;
};

}  // namespace Korvane::Core
