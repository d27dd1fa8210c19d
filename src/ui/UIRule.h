#pragma once

#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"

namespace MOLVE::UIFramework {

// Tooling data: which name fragments of a view's nodes select which control type.
struct UIControlRule {
    std::string controlName;
    std::vector<std::string> ruleNames;
    static const engine::FieldList& SerializedFields();
};

struct UINode {
    std::string name;
    std::string path;
    UINode(std::string n, std::string p) : name(std::move(n)), path(std::move(p)) {}
};

class UIRule final : public engine::Asset {
public:
    static constexpr const char* DefaultPath = "Config/UIRule";
    std::vector<UIControlRule> rules;

    bool TryGetControlName(const std::string& name1, std::string& name2) const;
    bool TryGetControlName(const std::string& name, std::vector<std::string>& names) const;
    static bool CheckMatchableControl(const std::string& name) { return name.find('@') != std::string::npos; }
};

}  // namespace MOLVE::UIFramework
