#pragma once

#include <map>

#include "framework/singleton/Singleton.h"
#include "ui/WinData.h"

namespace MOLVE::UIFramework {
class UIComponent;
}

namespace MOLVE::Manager {

// Each panel's registry entry.
class UIDataManager final : public Singleton<UIDataManager> {
public:
    void Register(const UIFramework::UIComponent* com, const UIFramework::WinData& data);
    UIFramework::WinData GetUIData(const UIFramework::UIComponent* com) const;
    void Remove(const UIFramework::UIComponent* com);

private:
    friend class Singleton<UIDataManager>;
    UIDataManager() = default;
    std::map<const UIFramework::UIComponent*, UIFramework::WinData> ComDataMap;
};

}  // namespace MOLVE::Manager
