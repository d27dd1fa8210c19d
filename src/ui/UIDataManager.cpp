#include "ui/UIDataManager.h"

#include "framework/utils/Extend.h"
#include "ui/UIComponent.h"

namespace MOLVE::Manager {

void UIDataManager::Register(const UIFramework::UIComponent* com, const UIFramework::WinData& data) {
    if (ComDataMap.count(com) != 0) {
        Extend::Error("ComMap contains " + com->ToString());
        return;
    }
    ComDataMap[com] = data;
}

UIFramework::WinData UIDataManager::GetUIData(const UIFramework::UIComponent* com) const {
    auto it = ComDataMap.find(com);
    if (it == ComDataMap.end()) {
        Extend::Error("ComMap dont contain " + (com != nullptr ? com->ToString() : std::string("null")));
        return {};
    }
    return it->second;
}

void UIDataManager::Remove(const UIFramework::UIComponent* com) {
    if (ComDataMap.erase(com) == 0)
        Extend::Error("ComMap dont contain " + (com != nullptr ? com->ToString() : std::string("null")));
}

}  // namespace MOLVE::Manager
