#include "economy/Income.h"

namespace MOLVE::Manager {

float Income::CalculateValue() const { return 1.0f + 0.1f * static_cast<float>(level()); }

std::int32_t Income::CalculateCost() const { return 100 + 23 * level(); }

}  // namespace MOLVE::Manager
