/*
 * Runs testing shortcuts from key presses. A press reaches OnAnyButtonPress through the listener
 * added in Awake, GetSpecialAction turns the control name into an action using registKeyAction,
 * and the callbacks stored for that action in specialActionMap run. GetActionMap hands out the
 * same callbacks by name, so they can run without a key or the keyBoardUse check.
 */
#include "debug/SpecialActionManager.h"

#include <algorithm>
#include <cctype>

#include "economy/MoneyManager.h"
#include "framework/utils/Extend.h"

namespace MOLVE::Manager {

void SpecialActionManager::Awake() {
    MonoSingleton<SpecialActionManager>::Awake();
    // One lasting listener: every press reaches the manager exactly once.
    engine::Ref<SpecialActionManager> self(this);
    m_ListenerToken = engine::Input::AddAnyButtonListener([self](std::string_view control) {
        if (SpecialActionManager* manager = self.Get()) manager->OnAnyButtonPress(std::string(control));
    });
}

void SpecialActionManager::Start() {
    RegistSpecialAction(SpecialAction::GetMoney, [] { MoneyManager::Instance()->Earn(1000); });
}

void SpecialActionManager::OnDestroy() {
    engine::Input::RemoveAnyButtonListener(m_ListenerToken);
    MonoSingleton<SpecialActionManager>::OnDestroy();
}

void SpecialActionManager::RegistSpecialAction(SpecialAction specialAction, std::function<void()> action) {
    auto it = std::find_if(specialActionMap.begin(), specialActionMap.end(),
                           [&](const Entry& e) { return e.action == specialAction; });
    // One entry per action: registering the same action again adds a callback to its existing
    // delegate.
    if (it == specialActionMap.end()) {
        specialActionMap.push_back({specialAction, std::make_shared<engine::Delegate<>>()});
        // push_back may reallocate the vector, so the iterator is taken afresh.
        it = specialActionMap.end() - 1;
    }
    it->callbacks->Add(std::move(action));
}

std::vector<std::pair<std::string, std::function<void()>>> SpecialActionManager::GetActionMap() const {
    std::vector<std::pair<std::string, std::function<void()>>> out;
    for (const Entry& e : specialActionMap) {
        // The lambda shares ownership of the delegate, so it stays valid if specialActionMap
        // reallocates, and it also runs callbacks added later.
        std::shared_ptr<engine::Delegate<>> callbacks = e.callbacks;
        out.emplace_back(SpecialActionName(e.action), [callbacks] { callbacks->Invoke(); });
    }
    return out;
}

bool SpecialActionManager::GetSpecialAction(const std::string& keyName, SpecialAction& specialAction) const {
    for (const KeyboardActionMap& entry : registKeyAction) {
        // Only the table's key is lowercased, so keyName must already be lower case: an authored
        // "G" matches "g", but a keyName of "G" matches nothing. The first matching entry wins.
        std::string lower = entry.key;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower != keyName) continue;
        specialAction = entry.specialAction;
        Extend::Log(Extend::Colorful(std::string("运行") + SpecialActionName(specialAction) + "事件",
                                     engine::Color{0, 1, 0, 1}));
        return true;
    }
    specialAction = SpecialAction::None;
    return false;
}

void SpecialActionManager::OnAnyButtonPress(const std::string& controlName) {
    // True turns key presses off.
    if (keyBoardUse) return;
    SpecialAction action = SpecialAction::None;
    if (!GetSpecialAction(controlName, action)) return;
    for (const Entry& e : specialActionMap)
        if (e.action == action) e.callbacks->Invoke();
}

}  // namespace MOLVE::Manager

using MOLVE::Manager::SpecialActionManager;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Manager::SpecialActionManager,
                            CROWDBUS_FIELD(SpecialActionManager, registKeyAction),
                            CROWDBUS_FIELD(SpecialActionManager, keyBoardUse))
