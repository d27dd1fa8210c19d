#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug/KeyboardActionMap.h"
#include "debug/SpecialAction.h"
#include "framework/singleton/MonoSingleton.h"
#include "platform/core/Delegate.h"
#include "platform/core/Fields.h"
#include "platform/input/Input.h"

namespace MOLVE::Manager {

// Named testing shortcuts, run from keys through the authored table or from the special panel.
class SpecialActionManager final : public MonoSingleton<SpecialActionManager> {
public:
    std::vector<KeyboardActionMap> registKeyAction;
    bool keyBoardUse = false;

    void RegistSpecialAction(SpecialAction specialAction, std::function<void()> action);
    // (name, callback) per registered action, in registration order.
    std::vector<std::pair<std::string, std::function<void()>>> GetActionMap() const;
    bool GetSpecialAction(const std::string& keyName, SpecialAction& specialAction) const;
    // What one press of a named control does; each physical press is delivered exactly once.
    void OnAnyButtonPress(const std::string& controlName);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Entry {
        SpecialAction action;
        std::shared_ptr<engine::Delegate<>> callbacks;
    };
    std::vector<Entry> specialActionMap;
    int m_ListenerToken = 0;
};

}  // namespace MOLVE::Manager
