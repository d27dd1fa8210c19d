#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIBase.h"
#include "ui/WinData.h"

namespace MOLVE::UIFramework {

class UIComponent;

// One row of a panel's binding table: a control field, its child path and whether it is matchable.
struct UIBinding {
    UIControlAttribute attribute;
    // Stores the control found on `child` into the panel's field.
    std::function<void(UIComponent& panel, engine::GameObject& child)> bind;
};

// Declares a control field of a …Prop class: the component of type T on the child at `path`
// (a GameObject field takes the child itself).
template <typename Prop, typename T>
UIBinding Bind(engine::Ref<T> Prop::*field, std::string path, bool matchable = false) {
    return UIBinding{UIControlAttribute(std::move(path), matchable),
                     [field](UIComponent& panel, engine::GameObject& child) {
                         Prop& prop = static_cast<Prop&>(panel);
                         if constexpr (std::is_same_v<T, engine::GameObject>) {
                             prop.*field = &child;
                         } else {
                             prop.*field = child.GetComponent<T>();
                         }
                     }};
}

// A panel: a plain controller paired with a view instantiated from its template. Showing and
// hiding only change the view's canvas group; the view stays active.
class UIComponent : public UIBase {
public:
    engine::GameObject* gameObject() const { return m_GameObject.Get(); }
    engine::Transform* transform() const;
    engine::Ref<engine::ui::CanvasGroup> group;
    const std::vector<engine::Ref<engine::ui::RectTransform>>& MatchableList() const {
        return m_MatchableList;
    }

    void Awake() override;
    virtual void Show();
    virtual void Hide();
    virtual void Destory();

    // The panel's class name, for messages.
    const std::string& ToString() const { return m_ClassName; }
    void SetClassName(std::string name) { m_ClassName = std::move(name); }

protected:
    void SetGameObject(engine::GameObject* view) { m_GameObject = view; }
    // Controls made after binding (the upgrade buttons) join the list the bound ones started.
    void AddMatchable(engine::ui::RectTransform* rect) {
        if (rect != nullptr) m_MatchableList.emplace_back(rect);
    }
    // The bound controls, in declaration order; each …Prop class returns its own table.
    virtual const std::vector<UIBinding>& Bindings() const;

private:
    void BindFields();

    engine::Ref<engine::GameObject> m_GameObject;
    std::vector<engine::Ref<engine::ui::RectTransform>> m_MatchableList;
    std::string m_ClassName = "UIComponent";
};

}  // namespace MOLVE::UIFramework
