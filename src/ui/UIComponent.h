#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIBase.h"
#include "ui/WinData.h"

namespace MOLVE::UIFramework {

class UIComponent;

// One row of a panel's binding table: a control field, its child path and whether it is matchable.
// The field is a row of the engine's field table (the kind the content loader reads), named for its
// path; binding sets it through FieldBase::BindObject.
struct UIBinding {
    UIControlAttribute attribute;
    std::shared_ptr<const engine::FieldBase> field;
    // The panel as the object that holds the field (its …Prop class).
    void* (*owner)(UIComponent& panel);
};

// Declares a control field of a …Prop class: the component of type T on the child at `path`
// (a GameObject field takes the child itself).
template <typename Prop, typename T>
UIBinding Bind(engine::Ref<T> Prop::*field, std::string path, bool matchable = false) {
    std::shared_ptr<const engine::FieldBase> row = engine::MakeField<Prop>(path, field);
    return UIBinding{UIControlAttribute(std::move(path), matchable), std::move(row),
                     [](UIComponent& panel) -> void* { return &static_cast<Prop&>(panel); }};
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
