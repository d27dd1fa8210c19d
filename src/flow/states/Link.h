#pragma once

#include "flow/states/ILink.h"

namespace Korvane::Core {

// Always valid.
class Link final : public ILink {
public:
    explicit Link(IState* nextState) : m_NextState(nextState) {}
    bool Validate(IState*& nextState) override {
        nextState = m_NextState;
        return true;
    }

private:
    IState* m_NextState;
};

}  // namespace Korvane::Core
