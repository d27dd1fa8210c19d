#include "ui/UIRule.h"

namespace MOLVE::UIFramework {

const engine::FieldList& UIControlRule::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(UIControlRule, controlName),
                                          CROWDBUS_FIELD(UIControlRule, ruleNames)};
    return fields;
}

bool UIRule::TryGetControlName(const std::string& name1, std::string& name2) const {
    for (const UIControlRule& rule : rules) {
        for (const std::string& fragment : rule.ruleNames) {
            if (name1.find(fragment) != std::string::npos) {
                name2 = rule.controlName;
                return true;
            }
        }
    }
    name2.clear();
    return false;
}

bool UIRule::TryGetControlName(const std::string& name, std::vector<std::string>& names) const {
    names.clear();
    for (const UIControlRule& rule : rules) {
        for (const std::string& fragment : rule.ruleNames) {
            if (name.find(fragment) != std::string::npos) {
                names.push_back(rule.controlName);
                break;
            }
        }
    }
    return !names.empty();
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_ASSET(MOLVE::UIFramework::UIRule, CROWDBUS_FIELD(MOLVE::UIFramework::UIRule, rules))
