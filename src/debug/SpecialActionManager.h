#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/singleton/MonoSingleton.h"
#include "platform/core/Delegate.h"
#include "platform/core/Fields.h"
#include "platform/input/Input.h"

enum class SpecialAction : std::int32_t { None = 0, GetMoney = 1 };

const char* SpecialActionName(SpecialAction action);

// One row of the authored key table.
struct KeyboardActionMap {
    std::string keyControl;  // the control's path in the input system; not read by the manager
    std::string key;         // the key's name, e.g. "G"
    SpecialAction specialAction = SpecialAction::None;
    static const engine::FieldList& SerializedFields();
};

CROWDBUS_ENUM(SpecialAction, {"None", SpecialAction::None}, {"GetMoney", SpecialAction::GetMoney})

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
