#pragma once

namespace MOLVE::Manager {

// Implemented by a component on a step's target that decides when its step may show and when it
// is done (a step with ControlByIGuide="1").
class IGuide {
public:
    virtual ~IGuide() = default;
    virtual bool UnlockCondition() = 0;
    virtual bool FinishCondition() = 0;

protected:
    IGuide() = default;
    IGuide(const IGuide&) = default;
    IGuide& operator=(const IGuide&) = default;
};

}  // namespace MOLVE::Manager
