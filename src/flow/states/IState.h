#pragma once

#include <memory>

#include "flow/states/ILink.h"
#include "platform/core/Routine.h"

namespace Korvane::Core {

// A node of the game-flow graph: entered, its work run as a routine, exited; its links decide
// where the flow goes once the work has ended.
class IState {
public:
    virtual ~IState() = default;
    virtual void Enter() = 0;
    virtual engine::Routine Execute() = 0;
    virtual void Exit() = 0;
    virtual void AddLink(std::shared_ptr<ILink> link) = 0;
    virtual void RemoveLink(const std::shared_ptr<ILink>& link) = 0;
    virtual void RemoveAllLinks() = 0;
    virtual bool ValidateLinks(IState*& nextState) = 0;
    virtual void EnableLinks() = 0;
    virtual void DisableLinks() = 0;
};

}  // namespace Korvane::Core
