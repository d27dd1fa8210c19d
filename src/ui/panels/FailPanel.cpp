#include "ui/panels/FailPanel.h"

#include "framework/utils/Extend.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& FailPanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&FailPanelProp::TipTxt, "Background/TipTxt"),
        Bind(&FailPanelProp::AgainBtn, "AgainBtn"),
        Bind(&FailPanelProp::FXParent, "FXParent"),
    };
    return table;
}

void FailPanel::Awake() {
    UIComponent::Awake();
    if (engine::ui::Button* again = AgainBtn.Get()) again->onClick.Add([this] { ReStart(); });
    if (engine::ui::RectTransform* parent = FXParent.Get()) {
        for (engine::Transform* t : Extend::GetChildrenComponents<engine::Transform>(parent->gameObject()))
            fxs.emplace_back(t);
    }
    Hide();
}

void FailPanel::Show() {
    UIComponent::Show();
    if (fxs.empty()) return;
    index = engine::Random::Range(0, static_cast<int>(fxs.size()));
    if (engine::Transform* fx = fxs[static_cast<std::size_t>(index)].Get()) {
        fx->SetLocalScale({0, 0, 0});
        fx->gameObject().SetActive(true);
        engine::Tween::LocalScale(*fx, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
}

void FailPanel::Hide() {
    UIComponent::Hide();
    if (index == -1) return;
    if (engine::Transform* fx = fxs[static_cast<std::size_t>(index)].Get()) fx->gameObject().SetActive(false);
    index = -1;
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::FailPanel, 2, MOLVE::UIFramework::WinEnum::Fail, "UI/Fail",
                        MOLVE::UIFramework::WinType::Normal)
