#pragma once

#include "platform/core/MathUtil.h"

namespace MOLVE::Manager {

// Where a purchase's level-up effect shows: the player's bus, which lives above the economy.
class IUpgradeTarget {
public:
    virtual ~IUpgradeTarget() = default;
    virtual engine::Vector3 LevelUpPosition() const = 0;

protected:
    IUpgradeTarget() = default;
    IUpgradeTarget(const IUpgradeTarget&) = default;
    IUpgradeTarget& operator=(const IUpgradeTarget&) = default;
};

}  // namespace MOLVE::Manager
