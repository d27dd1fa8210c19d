#include "economy/UpgradeProp.h"

#include "platform/core/MathUtil.h"

namespace MOLVE::Manager {

float UpgradeProp::CalculateValue() const {
    return 0.01f * static_cast<float>(level());
}

std::int32_t UpgradeProp::CalculateCost() const {
    // A level far above the cap (only a damaged store holds one) must not overflow the price.
    return engine::SaturateToInt32(100 + 23 * std::int64_t{level()});
}

}  // namespace MOLVE::Manager
