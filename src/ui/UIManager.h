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

// The panel classes, in creation order. Each panel registers itself in its own source file.
class PanelRegistry {
public:
    static void Add(PanelRegistration registration);
    static const std::vector<PanelRegistration>& All();
};

// Creates every registered panel once, binds it and finds it by class.
class UIManager final : public MOLVE::Manager::Singleton<UIManager> {
public:
    void Initialize();
    template <typename T>
    T* Get();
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

template <typename T>
void UIManager::Destory() {
    DestroyByKey(engine::ShortTypeName<T>());
}

}  // namespace MOLVE::UIFramework

// Registers a panel class under its identifier, view template path and kind, at a place in the
// creation order.
#define CROWDBUS_REGISTER_PANEL(Type, order, winEnum, path, winType)                                         \
    namespace {                                                                                              \
    const bool CROWDBUS_CONCAT(kPanelRegistered_, __LINE__) = [] {                                           \
        ::MOLVE::UIFramework::PanelRegistry::Add(                                                           \
            {::engine::ShortTypeName<Type>(), ::MOLVE::UIFramework::WinAttribute(winEnum, path, winType), order, \
             [] { return std::unique_ptr<::MOLVE::UIFramework::UIComponent>(new Type()); }});               \
        return true;                                                                                         \
    }();                                                                                                     \
    }
