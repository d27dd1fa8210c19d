#include "ui/UIManager.h"

#include <algorithm>

#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "ui/UI.h"
#include "ui/UIDataManager.h"

namespace MOLVE::UIFramework {
namespace {
std::vector<PanelRegistration>& Registrations() {
    static std::vector<PanelRegistration> list;
    return list;
}
const engine::Color kRed{1, 0, 0, 1};
}  // namespace

void PanelRegistry::Add(PanelRegistration registration) {
    auto& list = Registrations();
    if (std::any_of(list.begin(), list.end(),
                    [&](const auto& r) { return r.className == registration.className; }))
        return;
    // The stated order decides, then the class name, whatever order the rows arrive in.
    auto at = std::upper_bound(list.begin(), list.end(), registration, [](const auto& a, const auto& b) {
        return a.order != b.order ? a.order < b.order : a.className < b.className;
    });
    list.insert(at, std::move(registration));
}

const std::vector<PanelRegistration>& PanelRegistry::All() {
    return Registrations();
}

UIManager::UIManager() {
    engine::GameObject* root = Extend::Load<engine::GameObject>(UI::UIManagerPath);
    if (root == nullptr) throw engine::ArgumentError("UI/[UIManager] 不存在");
    UI::Initialize(Extend::Instantiate(*root));
}

void UIManager::Initialize() {
    if (PanelRegistry::All().empty())
        engine::Log::Error("No panel is registered (crowdbus::RegisterAllTypes() runs before the interface)");
    for (const PanelRegistration& registration : PanelRegistry::All()) {
        std::unique_ptr<UIComponent> panel = registration.factory();
        panel->SetClassName(registration.className);
        const WinData& data = registration.attribute.Data();
        if (data.enum_ != WinEnum::None)
            MOLVE::Manager::UIDataManager::Instance()->Register(panel.get(), data);
        panel->Awake();
        AddUI(std::move(panel));
    }
    m_IsInited = true;
    onAfterUIInit.Invoke();
}

void UIManager::AddUI(std::unique_ptr<UIComponent> com) {
    const std::string key = com->gameObject()->Name() + "Panel";
    const bool taken = std::any_of(UIMap.begin(), UIMap.end(), [&](const auto& p) { return p.first == key; });
    if (taken) {
        Extend::Log(Extend::Colorful("UI has contained " + key, kRed));
        m_Unreachable.push_back(std::move(com));
        return;
    }
    UIMap.emplace_back(key, std::move(com));
}

UIComponent* UIManager::Find(const std::string& key) {
    for (auto& [name, panel] : UIMap)
        if (name == key) return panel.get();
    Extend::Log(Extend::Colorful("UI dont contains " + key, kRed));
    return nullptr;
}

void UIManager::DestroyByKey(const std::string& key) {
    auto it = std::find_if(UIMap.begin(), UIMap.end(), [&](const auto& p) { return p.first == key; });
    if (it == UIMap.end()) return;
    it->second->Destory();
    MOLVE::Manager::UIDataManager::Instance()->Remove(it->second.get());
    UIMap.erase(it);
}

std::vector<engine::Ref<engine::ui::RectTransform>> UIManager::MatchableColleation() const {
    std::vector<engine::Ref<engine::ui::RectTransform>> all;
    for (const auto& [name, panel] : UIMap)
        all.insert(all.end(), panel->MatchableList().begin(), panel->MatchableList().end());
    return all;
}

void UIManager::RegistAfterUIIInitAction(std::function<void()> action) {
    if (!m_IsInited) {
        onAfterUIInit.Add(std::move(action));
        return;
    }
    if (action) action();
}

}  // namespace MOLVE::UIFramework
