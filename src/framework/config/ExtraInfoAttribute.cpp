#include "framework/config/ExtraInfoAttribute.h"

#include <algorithm>
#include <utility>

ExtraInfoAttribute::ExtraInfoAttribute(std::string message, std::int32_t messageType)
    : message(std::move(message)), messageType(std::clamp<std::int32_t>(messageType, 0, 3)) {}
