#include "ui/panels/SpecialPanel.h"

#include "debug/SpecialActionManager.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& SpecialPanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&SpecialPanelProp::BtnRoot, "Scroll View/Viewport/Content"),
        Bind(&SpecialPanelProp::CloseBtn, "CloseBtn"),
    };
    return table;
}

void SpecialPanel::Awake() {
    UIComponent::Awake();
    if (engine::ui::Button* close = CloseBtn.Get()) close->onClick.Add([this] { Hide(); });
    Hide();
}

void SpecialPanel::Show() {
    UIComponent::Show();
    if (inited) return;
    inited = true;
    RegistSpecialBtn();
}

void SpecialPanel::RegistSpecialBtn() {
    engine::ui::RectTransform* root = BtnRoot.Get();
    if (root == nullptr || root->transform().ChildCount() == 0) return;
    const auto actions = MOLVE::Manager::SpecialActionManager::Instance()->GetActionMap();
    if (actions.empty()) return;
    const engine::GameObject& buttonTemplate = root->transform().GetChild(0)->gameObject();
    for (std::size_t i = 1; i < actions.size(); ++i) engine::Instantiate(buttonTemplate, &root->transform());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        engine::GameObject& child = root->transform().GetChild(static_cast<int>(i))->gameObject();
        if (auto* label = child.GetComponentInChildren<engine::ui::Text>(true))
            label->SetText(actions[i].first);
        std::function<void()> action = actions[i].second;
        if (auto* button = child.GetComponent<engine::ui::Button>()) {
            button->onClick.Add([action] {
                if (action) action();
            });
        }
    }
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::SpecialPanel, 5, MOLVE::UIFramework::WinEnum::Special,
                        "UI/Special", MOLVE::UIFramework::WinType::Normal)
