#include "economy/UpgradePanel.h"

#include "economy/MoneyManager.h"
#include "economy/UpgradeManager.h"
#include "platform/core/Errors.h"
#include "platform/core/Screen.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& UpgradePanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&UpgradePanelProp::ButtonRoot, "Buttons", true),
        Bind(&UpgradePanelProp::Fitter, "Buttons", true),
        Bind(&UpgradePanelProp::BtnsCanvasGroup, "Buttons"),
        Bind(&UpgradePanelProp::Rect, ""),
    };
    return table;
}

void UpgradePanel::Awake() {
    UIComponent::Awake();
    MOLVE::Manager::MoneyManager::Instance()->RegistOnCurrencyChangeAction(
        [this](int) { onUpdatePanel.Invoke(); });
    if (engine::ui::RectTransform* rect = Rect.Get())
        rect->SetAnchoredPosition({static_cast<float>(engine::Screen::width()), 0});
    // Hidden until a level shows it, or the first level's hide would slide it out in plain view
    // (and its buttons count their prices up there).
    UIComponent::Hide();
    if (engine::ui::CanvasGroup* buttons = BtnsCanvasGroup.Get()) buttons->SetAlpha(0);
    // The buttons come from the upgrade manager once the interface is up; making the manager here
    // means no level has to start (and no bus exist) before the row is there.
    MOLVE::Manager::UpgradeManager::Instance();
}

namespace {
engine::Tween FadeGroup(engine::ui::CanvasGroup* group, float to) {
    engine::Ref<engine::ui::CanvasGroup> ref(group);
    return engine::Tween::Fade([ref] { return ref.Get() != nullptr ? ref.Get()->alpha() : 0.0f; },
                               [ref](float a) {
                                   if (auto* g = ref.Get()) g->SetAlpha(a);
                               },
                               to, UpgradePanel::kSlideSeconds);
}
}  // namespace

void UpgradePanel::Show() {
    m_Shown = true;
    UIComponent::Show();
    m_Slide.Kill();
    m_Fade.Kill();
    if (engine::ui::RectTransform* rect = Rect.Get())
        m_Slide =
            engine::Tween::LocalMoveX(rect->transform(), 0.0f, kSlideSeconds).SetEase(engine::Ease::OutBack);
    if (engine::ui::CanvasGroup* group = BtnsCanvasGroup.Get()) m_Fade = FadeGroup(group, 1.0f);
}

void UpgradePanel::Hide() {
    // Already hidden or on its way out: nothing to slide.
    if (!m_Shown) return;
    m_Shown = false;
    m_Slide.Kill();
    m_Fade.Kill();
    engine::ui::RectTransform* rect = Rect.Get();
    if (rect == nullptr) {
        UIComponent::Hide();
        return;
    }
    m_Slide = engine::Tween::LocalMoveX(rect->transform(), static_cast<float>(engine::Screen::width()),
                                        kSlideSeconds)
                  .SetEase(engine::Ease::OutBack)
                  .OnComplete([this] { UIComponent::Hide(); });
    if (engine::ui::CanvasGroup* group = BtnsCanvasGroup.Get()) m_Fade = FadeGroup(group, 0.0f);
}

void UpgradePanel::RegistOnUpdatePanelAction(std::function<void()> action) {
    if (!action) return;
    action();
    onUpdatePanel.Add(std::move(action));
}

UpgradeButton& UpgradePanel::RegistUpgradeButton(MOLVE::Manager::UpgradeBase& abilityBase) {
    engine::ui::RectTransform* root = ButtonRoot.Get();
    if (root == nullptr) throw engine::InvalidOperation("UpgradePanel: no button row to add a button to");
    m_Buttons.push_back(std::make_unique<UpgradeButton>(root->transform(), abilityBase, *this));
    UpgradeButton& button = *m_Buttons.back();
    if (engine::GameObject* view = button.gameObject())
        AddMatchable(view->GetComponent<engine::ui::RectTransform>());
    return button;
}

void UpgradePanel::EndButtonFitter() {
    if (engine::ui::ContentSizeFitter* fitter = Fitter.Get())
        fitter->SetHorizontalFit(engine::ui::ContentSizeFitter::FitMode::Unconstrained);
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::UpgradePanel, 6, MOLVE::UIFramework::WinEnum::Upgrade,
                        "UI/Upgrade", MOLVE::UIFramework::WinType::Normal)
