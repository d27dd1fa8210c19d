#pragma once

#include "economy/UpgradeBase.h"

namespace MOLVE::Manager {

// The multiplier of money earned at stations, stored under "Income".
class Income final : public UpgradeBase {
public:
    static constexpr std::int32_t kMaxLevel = 39;

    Income() : UpgradeBase("Income") { Load(); }
    std::int32_t maxLevel() const override { return kMaxLevel; }

protected:
    float CalculateValue() const override;
    std::int32_t CalculateCost() const override;
};

}  // namespace MOLVE::Manager
