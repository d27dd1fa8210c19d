#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "economy/UpgradeButton.h"
#include "platform/core/Delegate.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIComponent.h"

namespace MOLVE::Manager {
class UpgradeBase;
}

namespace MOLVE::UIFramework {

class UpgradePanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::RectTransform> ButtonRoot;
    engine::Ref<engine::ui::ContentSizeFitter> Fitter;
    engine::Ref<engine::ui::CanvasGroup> BtnsCanvasGroup;
    engine::Ref<engine::ui::RectTransform> Rect;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// The row of upgrade buttons that slides in before a level and out when the drive starts.
class UpgradePanel final : public UpgradePanelProp {
public:
    static constexpr float kSlideSeconds = 1.0f;

    void Awake() override;
    void Show() override;
    void Hide() override;
    // Called at once, then on every balance change.
    void RegistOnUpdatePanelAction(std::function<void()> action);
    // Freezes the width the fitter computed for the row.
    void EndButtonFitter();
    // Makes the button of one upgrade at the end of the row.
    UpgradeButton& RegistUpgradeButton(MOLVE::Manager::UpgradeBase& abilityBase);
    // In creation order.
    const std::vector<std::unique_ptr<UpgradeButton>>& Buttons() const { return m_Buttons; }

private:
    engine::Delegate<> onUpdatePanel;
    engine::Tween m_Slide;
    engine::Tween m_Fade;
    // Out of sight from the start: the first level hides a panel that was never shown.
    bool m_Shown = false;
    std::vector<std::unique_ptr<UpgradeButton>> m_Buttons;
};

}  // namespace MOLVE::UIFramework
