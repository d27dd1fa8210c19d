#pragma once

#include "flow/events/ConnectGameEvent.h"
#include "framework/update/IUpdate.h"
#include "framework/update/UpdateMode.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"
#include "ui/panels/views/Hud.h"

namespace MOLVE::UIFramework {

class MainPanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::Text> levelTxt;
    engine::Ref<engine::ui::RectTransform> TipRect;
    engine::Ref<engine::ui::RectTransform> MoneyRect;
    engine::Ref<engine::ui::Text> MoneyCount;
    // Shows the level number and the money; the two labels above are its.
    engine::Ref<Korvane::Core::Hud> hud;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// Always visible: the HUD (level number and money), and the first touch that releases the bus.
class MainPanel final : public MainPanelProp, public MOLVE::Manager::IUpdate {
public:
    void Awake() override;
    void Show() override {}
    void OnLevelStart(int level);
    void OnMoneyChange(int value);
    void GameUpdate() override;
    // Credits `value` once, when the last flying coin lands, then calls `onTweenEnd`.
    void EarnCurrency(int value, engine::Vector2 originPosition, std::function<void()> onTweenEnd);

    // The lowest touch height that starts the bus at a level after the first.
    static int TouchThreshold(int screenHeight) { return screenHeight / 3; }
    // Touches are judged after the event system has handled this frame's press, so a press that
    // selects a control (the gear, an upgrade button) is seen as selected and starts nothing.
    static constexpr MOLVE::Manager::UpdateMode kTouchPhase = MOLVE::Manager::UpdateMode::Late;
};

}  // namespace MOLVE::UIFramework
