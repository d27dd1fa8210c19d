#include "economy/UpgradeManager.h"

#include <string_view>

#include "economy/Income.h"
#include "economy/Length.h"
#include "economy/UpgradePanel.h"
#include "economy/Width.h"
#include "framework/timer/TimeHelp.h"
#include "ui/UIManager.h"

namespace MOLVE::Manager {
namespace {

struct UpgradeFactory {
    std::string_view name;
    std::unique_ptr<UpgradeBase> (*make)();
};

template <typename T>
std::unique_ptr<UpgradeBase> Make() {
    return std::make_unique<T>();
}

// Each upgrade type is served by the class of exactly its name.
constexpr UpgradeFactory kFactories[] = {
    {"Length", &Make<Length>},
    {"Width", &Make<Width>},
    {"Income", &Make<Income>},
};

std::unique_ptr<UpgradeBase> Create(std::string_view typeName) {
    for (const UpgradeFactory& factory : kFactories)
        if (factory.name == typeName) return factory.make();
    return nullptr;
}

}  // namespace

UpgradeManager::UpgradeManager() {
    for (const auto& [name, type] : engine::EnumNames<UpgradeType>::Values()) {
        if (type == UpgradeType::None) continue;
        if (std::unique_ptr<UpgradeBase> upgrade = Create(name))
            m_UpgradeMap.emplace_back(type, std::move(upgrade));
    }
    UIFramework::UIManager::Instance()->RegistAfterUIIInitAction([this] {
        auto* panel = UIFramework::UIManager::Instance()->Get<UIFramework::UpgradePanel>();
        if (panel == nullptr) return;
        for (const auto& entry : m_UpgradeMap) panel->RegistUpgradeButton(*entry.second);
        // The manager lives for the process; the panel may not, so the delay looks it up again.
        TimeHelp::Delay(
            this,
            [] {
                if (auto* p = UIFramework::UIManager::Instance()->Get<UIFramework::UpgradePanel>())
                    p->EndButtonFitter();
            },
            kFitterDelay);
    });
}

UpgradeBase* UpgradeManager::Get(UpgradeType type) const {
    for (const auto& [key, upgrade] : m_UpgradeMap)
        if (key == type) return upgrade.get();
    return nullptr;
}

float UpgradeManager::GetUpgradeValue(UpgradeType type) const {
    const UpgradeBase* upgrade = Get(type);
    return upgrade != nullptr ? upgrade->value() : 0.0f;
}

void UpgradeManager::RegistUpgradeCallback(UpgradeType type, std::function<void(UpgradeBase&)> cb) {
    if (UpgradeBase* upgrade = Get(type)) upgrade->RegistOnUpgradeCallback(std::move(cb));
}

void UpgradeManager::RemoveUpgradeCallback(UpgradeType type, const std::function<void(UpgradeBase&)>& cb) {
    if (UpgradeBase* upgrade = Get(type)) upgrade->RemoveOnUpgradeCallback(cb);
}

}  // namespace MOLVE::Manager
