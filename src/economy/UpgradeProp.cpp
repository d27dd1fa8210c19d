#include "economy/UpgradeProp.h"

namespace MOLVE::Manager {

float UpgradeProp::CalculateValue() const { return 0.01f * static_cast<float>(level()); }

std::int32_t UpgradeProp::CalculateCost() const { return 100 + 23 * level(); }

}  // namespace MOLVE::Manager
