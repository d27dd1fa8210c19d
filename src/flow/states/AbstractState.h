#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/states/IState.h"

namespace Korvane::Core {

// Links in the order they were added; the first valid one wins.
class AbstractState : public IState {
public:
    virtual std::string Name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }

    void Enter() override {}
    void Exit() override {}
    void AddLink(std::shared_ptr<ILink> link) override;
    void RemoveLink(const std::shared_ptr<ILink>& link) override;
    void RemoveAllLinks() override;
    bool ValidateLinks(IState*& nextState) override;
    void EnableLinks() final;
    void DisableLinks() final;

    const std::vector<std::shared_ptr<ILink>>& Links() const { return m_Links; }

protected:
    AbstractState() = default;

private:
    std::string m_Name;
    // Shared: a link removed from its state while enabled stays registered with its event for as
    // long as someone else holds it.
    std::vector<std::shared_ptr<ILink>> m_Links;
};

}  // namespace Korvane::Core
