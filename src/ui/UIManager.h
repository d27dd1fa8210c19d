#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/singleton/Singleton.h"
#include "platform/core/Delegate.h"
#include "platform/core/Fields.h"
#include "platform/core/TypeName.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

// One row of the panel registry: class name, registry mark, creation order and factory.
struct PanelRegistration {
    std::string className;
    WinAttribute attribute;
    int order;
    std::function<std::unique_ptr<UIComponent>()> factory;
};

// The panel classes, in creation order, filled once at start-up by the ui folder's RegisterTypes
// (each panel's row is written beside its class with CROWDBUS_REGISTER_PANEL).
class PanelRegistry {
public:
    // A class already listed keeps its first row, so a second fill changes nothing.
    static void Add(PanelRegistration registration);
    static const std::vector<PanelRegistration>& All();
};

// A panel's row, defined beside the class by CROWDBUS_REGISTER_PANEL.
template <typename T>
struct PanelEntry {
    static PanelRegistration Make();
};

template <typename T>
void RegisterPanel() {
    PanelRegistry::Add(PanelEntry<T>::Make());
}

// Creates every registered panel once, binds it and finds it by class.
class UIManager final : public MOLVE::Manager::Singleton<UIManager> {
public:
    void Initialize();
    template <typename T>
    T* Get();
    // The first panel that implements an interface a lower folder owns, or null.
    template <typename I>
    I* FindImplementing();
    template <typename T>
    void Destory();
    std::vector<engine::Ref<engine::ui::RectTransform>> MatchableColleation() const;
    void RegistAfterUIIInitAction(std::function<void()> action);
    bool IsInited() const { return m_IsInited; }

private:
    friend class MOLVE::Manager::Singleton<UIManager>;
    UIManager();
    void AddUI(std::unique_ptr<UIComponent> com);
    UIComponent* Find(const std::string& key);
    void DestroyByKey(const std::string& key);

    // Insertion order matters: the matchable collection walks panels in it.
    std::vector<std::pair<std::string, std::unique_ptr<UIComponent>>> UIMap;
    // Panels whose key was taken: they exist, but cannot be found.
    std::vector<std::unique_ptr<UIComponent>> m_Unreachable;
    engine::Delegate<> onAfterUIInit;
    bool m_IsInited = false;
};

template <typename T>
T* UIManager::Get() {
    const std::string key = engine::ShortTypeName<T>();
    if (UIComponent* panel = Find(key)) return dynamic_cast<T*>(panel);
    return nullptr;
}

template <typename I>
I* UIManager::FindImplementing() {
    for (auto& [key, panel] : UIMap)
        if (I* found = dynamic_cast<I*>(panel.get())) return found;
    return nullptr;
}

template <typename T>
void UIManager::Destory() {
    DestroyByKey(engine::ShortTypeName<T>());
}

}  // namespace MOLVE::UIFramework

// The registry row of a panel class: its identifier, view template path and kind, and its place in
// the creation order. Written at global scope of the panel's source file; it defines the row only,
// and the ui folder's RegisterTypes adds it (RegisterPanel<Type>()).
#define CROWDBUS_REGISTER_PANEL(Type, order, winEnum, path, winType)                                         \
    template <>                                                                                              \
    ::MOLVE::UIFramework::PanelRegistration MOLVE::UIFramework::PanelEntry<Type>::Make() {                   \
        return {::engine::ShortTypeName<Type>(), ::MOLVE::UIFramework::WinAttribute(winEnum, path, winType), \
                order, [] { return std::unique_ptr<::MOLVE::UIFramework::UIComponent>(new Type()); }};       \
    }
