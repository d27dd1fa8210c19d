#pragma once

#include <cstdint>

#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"

namespace MOLVE::Manager {
class UpgradeBase;
}

namespace MOLVE::UIFramework {

class UpgradeButtonProp : public UIComponent {
public:
    engine::Ref<engine::ui::Button> UpGradeButton;
    engine::Ref<engine::ui::Image> UpgradeBg;
    engine::Ref<engine::ui::Image> TopBg;
    engine::Ref<engine::ui::Text> Name;
    engine::Ref<engine::ui::Text> Level;
    engine::Ref<engine::ui::Text> Cost;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

class UpgradePanel;

// One upgrade's button in the upgrade row: name, picture, level and a price that counts up to each
// new value. Pressable only while the balance covers the price and the upgrade is below its cap.
class UpgradeButton final : public UpgradeButtonProp {
public:
    static constexpr const char* ButtonPath = "UI/UpgradeButton";
    static constexpr const char* SpritePath = "UI/Upgrade/";
    static constexpr float kCountUpSeconds = 0.3f;

    // Takes the button's view from the pool under `root` and wires it to `upgradeBase` and `panel`.
    UpgradeButton(engine::Transform& root, MOLVE::Manager::UpgradeBase& upgradeBase, UpgradePanel& panel);
    ~UpgradeButton() override;

    void SetButtonData(MOLVE::Manager::UpgradeBase& upgradeBase);
    void UpdateText(MOLVE::Manager::UpgradeBase& upgradeBase);
    void RefreshInteractable();

    MOLVE::Manager::UpgradeBase& Upgrade() const { return *m_Upgrade; }
    std::int32_t lastCostValue = 0;
    engine::Tween lerpTween;

private:
    void OnClick();

    MOLVE::Manager::UpgradeBase* m_Upgrade;
};

}  // namespace MOLVE::UIFramework
