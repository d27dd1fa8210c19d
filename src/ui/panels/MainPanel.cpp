#include "ui/panels/MainPanel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "economy/MoneyManager.h"
#include "economy/UpgradePanel.h"
#include "flow/game/LevelManager.h"
#include "framework/update/UpdateExtend.h"
#include "framework/utils/DeviceInfo.h"
#include "framework/utils/InputHelp.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/SpecialPanel.h"
#include "ui/panels/views/UIManager.h"

namespace MOLVE::UIFramework {

namespace {
// Coins in the air at once at the busiest: a few stations' bursts of up to 20 overlapping.
constexpr int kCoinIcons = 60;
}  // namespace

const std::vector<UIBinding>& MainPanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&MainPanelProp::levelTxt, "Hud/LevelTxt"),
        Bind(&MainPanelProp::TipRect, "Tip/TipRect"),
        Bind(&MainPanelProp::MoneyRect, "Hud/MoneyBg/MoneyRect"),
        Bind(&MainPanelProp::MoneyCount, "Hud/MoneyBg/MoneyCount"),
        Bind(&MainPanelProp::hud, "Hud"),
    };
    return table;
}

void MainPanel::Awake() {
    UIComponent::Awake();
    MOLVE::Manager::MoneyManager::Instance()->RegistOnCurrencyChangeAction(
        [this](int value) { OnMoneyChange(value); });
    UIManager::Instance()->RegistAfterUIIInitAction([this] {
        MOLVE::Manager::LevelManager::Instance()->RegistOnLevelChangeAction(
            [this](int level) { OnLevelStart(level); });
        // Enough coins for the bursts of a busy stretch at once, made before anything plays.
        if (auto* bezier = UIManager::Instance()->Get<BezierPanel>())
            bezier->Prewarm("MoneyTween", kCoinIcons);
    });
}

void MainPanel::OnMoneyChange(int value) {
    if (Korvane::Core::Hud* display = hud.Get()) display->SetGoldValue(value);
}

void MainPanel::OnLevelStart(int level) {
    if (auto* upgrade = UIManager::Instance()->Get<UpgradePanel>()) {
        if (level != 0) {
            upgrade->Show();
        } else {
            upgrade->Hide();
        }
    }
    if (Korvane::Core::Hud* display = hud.Get()) display->SetLevelValue(level);
    if (engine::ui::RectTransform* tip = TipRect.Get()) {
        if (level <= 0) {
            tip->SetAnchoredPosition({0, 0});
        } else {
            const DeviceInfo::DeviceType device = DeviceInfo::CurrentDevice();
            const bool tall = device == DeviceInfo::DeviceType::iPad || device == DeviceInfo::DeviceType::Ads;
            const float f = tall ? 1334.0f / static_cast<float>(engine::Screen::height()) : 1.0f;
            tip->SetAnchoredPosition({0, 250.0f * f});
        }
        tip->gameObject().SetActive(true);
    }
    MOLVE::Manager::UpdateExtend::Regist(this, kTouchPhase);
}

void MainPanel::GameUpdate() {
    if (!InputHelp::isPressed()) return;
    const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (events != nullptr && events->currentSelectedGameObject() != nullptr) return;
    // A touch on the open debug sheet (its dimmed backdrop included) is meant for the sheet.
    if (auto* special = UIManager::Instance()->Get<SpecialPanel>()) {
        const engine::ui::CanvasGroup* sheet = special->group.Get();
        if (sheet != nullptr && sheet->blocksRaycasts() && sheet->alpha() > 0) return;
    }
    // So is one on a screen of the view manager (the level list).
    if (const auto* views = Korvane::Core::UIManager::Loaded();
        views != nullptr && views->CurrentView() != nullptr)
        return;
    const int level = MOLVE::Manager::LevelManager::Instance()->Level();
    if (level != 0 &&
        InputHelp::inputPosition().y < static_cast<float>(TouchThreshold(engine::Screen::height())))
        return;
    // Listening starts at the level change, while the finished level's bus still stands past its end:
    // that bus is not the one to release, so wait for the next level's.
    auto* player = Korvane::Runner::PlayerController::Instance();
    if (player == nullptr || player->EndForward()) return;

    player->moveable = true;
    try {
        if (engine::ui::RectTransform* tip = TipRect.Get()) tip->gameObject().SetActive(false);
        if (auto* upgrade = UIManager::Instance()->Get<UpgradePanel>()) upgrade->Hide();
        MOLVE::Manager::UpdateExtend::Remove(this, kTouchPhase);
    } catch (const std::exception&) {
        // The bus is released either way.
    }
}

void MainPanel::EarnCurrency(int value, engine::Vector2 originPosition, std::function<void()> onTweenEnd) {
    // Credited when the last coin of the burst lands, so the counter (and, after a level, the
    // level label) changes once nothing is left in the air.
    BezierPanel::Arrival credit = [value, onTweenEnd = std::move(onTweenEnd)] {
        MOLVE::Manager::MoneyManager::Instance()->Earn(value);
        if (onTweenEnd) onTweenEnd();
    };
    auto* bezier = UIManager::Instance()->Get<BezierPanel>();
    if (bezier == nullptr) {
        credit();
        return;
    }
    bezier->ShowBurst("MoneyTween", originPosition, MoneyRect.Get(), value, 1, std::move(credit), 1.0f);
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::MainPanel, 3, MOLVE::UIFramework::WinEnum::Main, "UI/Main",
                        MOLVE::UIFramework::WinType::Normal)
