#include "ui/UIComponent.h"

#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"
#include "ui/UI.h"
#include "ui/UIDataManager.h"

namespace MOLVE::UIFramework {

engine::Transform* UIComponent::transform() const {
    engine::GameObject* view = gameObject();
    return view != nullptr ? &view->transform() : nullptr;
}

const std::vector<UIBinding>& UIComponent::Bindings() const {
    static const std::vector<UIBinding> none;
    return none;
}

void UIComponent::Awake() {
    if (gameObject() == nullptr) {
        const WinData data = MOLVE::Manager::UIDataManager::Instance()->GetUIData(this);
        engine::GameObject* source = Extend::Load<engine::GameObject>(data.path);
        if (source == nullptr)
            throw engine::ArgumentError("The view template '" + data.path + "' of " + ToString() +
                                        " does not exist");
        engine::GameObject* view = Extend::Instantiate(*source);
        Extend::SetParent(view, UI::View() != nullptr ? &UI::View()->transform() : nullptr, true);
        SetGameObject(view);
    }
    BindFields();
    group = gameObject()->AddComponent<engine::ui::CanvasGroup>();
}

void UIComponent::BindFields() {
    engine::GameObject* view = gameObject();
    for (const UIBinding& binding : Bindings()) {
        const std::string& path = binding.attribute.Path();
        engine::Transform* child = path.empty() ? &view->transform() : view->transform().Find(path);
        if (child == nullptr)
            throw engine::InvalidOperation(ToString() + ": no child at \"" + path + "\" under its view '" +
                                           view->Name() + "'");
        binding.field->BindObject(binding.owner(*this), child->gameObject());
        if (binding.attribute.Matchable())
            m_MatchableList.emplace_back(child->gameObject().GetComponent<engine::ui::RectTransform>());
    }
}

void UIComponent::Show() {
    if (auto* g = group.Get()) {
        g->SetAlpha(1);
        g->SetBlocksRaycasts(true);
        g->SetInteractable(true);
    }
    OnEnter();
}

void UIComponent::Hide() {
    if (auto* g = group.Get()) {
        g->SetAlpha(0);
        g->SetBlocksRaycasts(false);
        g->SetInteractable(false);
    }
    OnExit();
}

void UIComponent::Destory() {
    Extend::Destory(gameObject(), 0);
}

}  // namespace MOLVE::UIFramework
