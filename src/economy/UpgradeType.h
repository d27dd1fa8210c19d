#pragma once

#include <cstdint>

#include "platform/core/Fields.h"

namespace MOLVE::Manager {

// The permanent upgrades the player can buy. None has no upgrade.
enum class UpgradeType : std::int32_t { None = 0, Length = 1, Width = 2, Income = 3 };

}  // namespace MOLVE::Manager

// Ascending order: the manager makes the upgrades in this order.
CROWDBUS_ENUM(MOLVE::Manager::UpgradeType, {"None", MOLVE::Manager::UpgradeType::None},
              {"Length", MOLVE::Manager::UpgradeType::Length}, {"Width", MOLVE::Manager::UpgradeType::Width},
              {"Income", MOLVE::Manager::UpgradeType::Income})
