#pragma once

namespace Korvane::Core {

class IState;

// A way out of a state: valid when it may be taken, naming the state it leads to.
class ILink {
public:
    virtual ~ILink() = default;
    virtual bool Validate(IState*& nextState) = 0;
    virtual void Enable() {}
    virtual void Disable() {}
};

}  // namespace Korvane::Core
