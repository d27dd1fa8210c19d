#include "economy/UpgradeBase.h"

#include <vector>

#include "economy/IUpgradeTarget.h"
#include "economy/MoneyManager.h"
#include "framework/storage/PrefsHelp.h"
#include "fx/FXManager.h"
#include "fx/VibratorManager.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {

void UpgradeBase::Load() {
    // A level above the cap is kept: the upgrade then just counts as capped. A negative one (a
    // damaged store) would price purchases as credits, so it reads as 0.
    m_Level = PrefsHelp::GetCount(m_ID);
    m_Value = CalculateValue();
    m_Cost = CalculateCost();
}

void UpgradeBase::Upgrade() {
    if (m_Level >= maxLevel()) return;
    ++m_Level;
    PrefsHelp::Save(m_ID, m_Level);
    const std::int32_t price = m_Cost;
    m_Value = CalculateValue();
    m_Cost = CalculateCost();
    // Balance listeners (the buttons) run inside Earn and must already see the new price.
    MoneyManager::Instance()->Earn(-price);
    onUpgradeCallback.Invoke(*this);
    // Between levels there may be no bus; the purchase stands, only the effect is skipped.
    std::vector<IUpgradeTarget*> targets;
    engine::FindObjectsOfType(targets, true);
    if (!targets.empty()) FXManager::Instance()->PlayLevelUpFX(targets.front()->LevelUpPosition());
    VibratorManager::Trigger(engine::HapticTypes::Selection);
}

void UpgradeBase::RegistOnUpgradeCallback(Callback cb) {
    if (!cb) return;
    cb(*this);
    onUpgradeCallback.Add(std::move(cb));
}

void UpgradeBase::RemoveOnUpgradeCallback(const Callback& /*cb*/) {
    onUpgradeCallback.Clear();
}

}  // namespace MOLVE::Manager
