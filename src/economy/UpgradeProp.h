#pragma once

#include "economy/UpgradeBase.h"

namespace MOLVE::Manager {

// An upgrade of the bus's size: a small step per level added to its base size.
class UpgradeProp : public UpgradeBase {
public:
    static constexpr std::int32_t kMaxLevel = 39;

    std::int32_t maxLevel() const override { return kMaxLevel; }

protected:
    using UpgradeBase::UpgradeBase;
    float CalculateValue() const override;
    std::int32_t CalculateCost() const override;
};

}  // namespace MOLVE::Manager
