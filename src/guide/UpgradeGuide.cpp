/*
 * Ties a tutorial step to buying one upgrade. The component finds the button that shares its game
 * object, waits until the row is visible and at rest, notes the upgrade's level, and reports the
 * step done when the level has risen.
 */
#include "guide/UpgradeGuide.h"

#include <cmath>

#include "economy/UpgradeBase.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradePanel.h"
#include "platform/core/Fields.h"
#include "ui/UIManager.h"

namespace MOLVE::Manager {

MOLVE::UIFramework::UpgradeButton* UpgradeGuide::Button() const {
    auto* panel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::UpgradePanel>();
    if (panel == nullptr) return nullptr;
    // Matched by address, so the component has to sit on the button's own object, not on a child.
    for (const auto& button : panel->Buttons())
        if (button->gameObject() == &gameObject()) return button.get();
    return nullptr;
}

bool UpgradeGuide::UnlockCondition() {
    auto* panel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::UpgradePanel>();
    MOLVE::UIFramework::UpgradeButton* button = Button();
    if (panel == nullptr || button == nullptr || !gameObject().ActiveInHierarchy()) return false;
    // Shown, and settled where it will be tapped: the spotlight is fitted once, when the step shows.
    const auto* group = panel->group.Get();
    const auto* buttons = panel->BtnsCanvasGroup.Get();
    const auto* rect = panel->Rect.Get();
    if (group == nullptr || group->alpha() < 1.0f || buttons == nullptr || buttons->alpha() < 0.999f)
        return false;
    // Within half a unit of x = 0 counts as arrived.
    if (rect == nullptr || std::abs(rect->transform().LocalPosition().x) > 0.5f) return false;
    const auto* pressable = button->UpGradeButton.Get();
    if (pressable == nullptr || !pressable->IsInteractable()) return false;
    // Noted only once the checks have passed.
    m_LevelAtUnlock = button->Upgrade().level();
    return true;
}

bool UpgradeGuide::FinishCondition() {
    const MOLVE::UIFramework::UpgradeButton* button = Button();
    // Before the unlock the level is -1, and the step cannot finish.
    return button != nullptr && m_LevelAtUnlock >= 0 && button->Upgrade().level() > m_LevelAtUnlock;
}

}  // namespace MOLVE::Manager

CROWDBUS_REGISTER_COMPONENT(MOLVE::Manager::UpgradeGuide)
