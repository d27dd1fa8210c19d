#include "flow/states/AbstractState.h"

#include <algorithm>

namespace Korvane::Core {

void AbstractState::AddLink(std::shared_ptr<ILink> link) {
    if (!link || std::find(m_Links.begin(), m_Links.end(), link) != m_Links.end()) return;
    m_Links.push_back(std::move(link));
}

void AbstractState::RemoveLink(const std::shared_ptr<ILink>& link) {
    std::erase(m_Links, link);
}

void AbstractState::RemoveAllLinks() {
    m_Links.clear();
}

bool AbstractState::ValidateLinks(IState*& nextState) {
    for (const auto& link : m_Links)
        if (link->Validate(nextState)) return true;
    nextState = nullptr;
    return false;
}

void AbstractState::EnableLinks() {
    for (std::size_t i = 0; i < m_Links.size(); ++i) m_Links[i]->Enable();
}

void AbstractState::DisableLinks() {
    for (std::size_t i = 0; i < m_Links.size(); ++i) m_Links[i]->Disable();
}

}  // namespace Korvane::Core
