#pragma once

#include <cstdint>

#include "guide/IGuide.h"
#include "platform/core/Component.h"

namespace MOLVE::UIFramework {
class UpgradeButton;
}

namespace MOLVE::Manager {

// Put on an upgrade button's view: its tutorial step shows once the upgrade row has slid fully in
// and the balance covers this button's price, and is done when that upgrade has been bought.
class UpgradeGuide final : public engine::Component, public IGuide {
public:
    bool UnlockCondition() override;
    bool FinishCondition() override;

private:
    MOLVE::UIFramework::UpgradeButton* Button() const;

    std::int32_t m_LevelAtUnlock = -1;
};

}  // namespace MOLVE::Manager
