#include "economy/UpgradeButton.h"

#include <cstdint>
#include <string>

#include "economy/MoneyManager.h"
#include "economy/UpgradeBase.h"
#include "economy/UpgradePanel.h"
#include "framework/pool/ObjectPool.h"
#include "framework/utils/Extend.h"
#include "fx/VibratorManager.h"
#include "platform/core/Errors.h"
#include "platform/ui/RectTransform.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& UpgradeButtonProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&UpgradeButtonProp::UpGradeButton, ""), Bind(&UpgradeButtonProp::UpgradeBg, ""),
        Bind(&UpgradeButtonProp::TopBg, "TopBg"),    Bind(&UpgradeButtonProp::Name, "Name"),
        Bind(&UpgradeButtonProp::Level, "Level"),    Bind(&UpgradeButtonProp::Cost, "Cost/Cost"),
    };
    return table;
}

UpgradeButton::UpgradeButton(engine::Transform& root, MOLVE::Manager::UpgradeBase& upgradeBase,
                             UpgradePanel& panel)
    : m_Upgrade(&upgradeBase) {
    SetClassName("UpgradeButton");
    engine::GameObject* view = MOLVE::Manager::ObjectPool::Instance()->Instantiate(ButtonPath, &root);
    if (view == nullptr)
        throw engine::ArgumentError(std::string("The button template '") + ButtonPath + "' does not exist");
    view->transform().SetLocalPosition({0, 0, 0});
    view->transform().SetLocalRotation(engine::Quat::Identity());
    view->SetName(upgradeBase.ID());
    view->transform().SetLocalScale({1, 1, 1});
    SetGameObject(view);
    UIComponent::Awake();
    SetButtonData(upgradeBase);
    panel.RegistOnUpdatePanelAction([this] { RefreshInteractable(); });
    if (engine::ui::Button* button = UpGradeButton.Get()) button->onClick.Add([this] { OnClick(); });
}

// The count-up writes into this button: it must not outlive it.
UpgradeButton::~UpgradeButton() {
    lerpTween.Kill();
}

void UpgradeButton::SetButtonData(MOLVE::Manager::UpgradeBase& upgradeBase) {
    if (engine::ui::Text* name = Name.Get()) name->SetText(upgradeBase.ID());
    if (engine::ui::Image* picture = TopBg.Get())
        picture->SetSprite(std::string(SpritePath) + upgradeBase.ID());
    UpdateText(upgradeBase);
}

void UpgradeButton::UpdateText(MOLVE::Manager::UpgradeBase& upgradeBase) {
    // Wide: a stored level far past the cap may be the int limit.
    if (engine::ui::Text* level = Level.Get())
        level->SetText("Level " + std::to_string(std::int64_t{upgradeBase.level()} + 1));
    // Completing first writes the previous price, so the next count starts where the label stands;
    // at the cap it keeps a running count from overwriting "MAX".
    lerpTween.Kill(true);
    lerpTween = engine::Tween();
    if (upgradeBase.level() < upgradeBase.maxLevel()) {
        engine::Ref<engine::ui::Text> cost = Cost;
        lerpTween =
            engine::Tween::Int(lastCostValue, upgradeBase.cost(), kCountUpSeconds, [this, cost](int v) {
                lastCostValue = v;
                if (engine::ui::Text* label = cost.Get()) label->SetText(std::to_string(v));
            });
        return;
    }
    if (engine::ui::Button* button = UpGradeButton.Get()) button->SetInteractable(false);
    if (engine::ui::Text* cost = Cost.Get()) cost->SetText("MAX");
}

void UpgradeButton::RefreshInteractable() {
    engine::ui::Button* button = UpGradeButton.Get();
    if (button == nullptr) return;
    const bool affordable = MOLVE::Manager::MoneyManager::Instance()->Currency() >= m_Upgrade->cost();
    button->SetInteractable(affordable && m_Upgrade->level() < m_Upgrade->maxLevel());
}

void UpgradeButton::OnClick() {
    VibratorManager::Trigger(engine::HapticTypes::MediumImpact);
    m_Upgrade->Upgrade();
    UpdateText(*m_Upgrade);
    if (engine::GameObject* view = gameObject()) view->transform().SetLocalScale({1, 1, 1});
}

}  // namespace MOLVE::UIFramework
