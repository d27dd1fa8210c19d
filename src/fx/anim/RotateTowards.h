#pragma once

#include <cstdint>

#include "platform/core/Fields.h"

// The local axis a self-animation moves along or turns about.
enum class RotateTowards : std::int32_t { X = 0, Y = 1, Z = 2 };

CROWDBUS_ENUM(RotateTowards, {"X", RotateTowards::X}, {"Y", RotateTowards::Y}, {"Z", RotateTowards::Z})
