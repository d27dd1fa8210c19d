#include "economy/Income.h"

#include "platform/core/MathUtil.h"

namespace MOLVE::Manager {

float Income::CalculateValue() const {
    return 1.0f + 0.1f * static_cast<float>(level());
}

std::int32_t Income::CalculateCost() const {
    // A level far above the cap (only a damaged store holds one) must not overflow the price.
    return engine::SaturateToInt32(100 + 23 * std::int64_t{level()});
}

}  // namespace MOLVE::Manager
