#pragma once

#include <cstdint>

#include "platform/core/Fields.h"

// Which side of the bus (a door, a station) something is on.
enum class Side : std::int32_t { None = 0, Left = 1, Right = 2 };

CROWDBUS_ENUM(Side, {"None", Side::None}, {"Left", Side::Left}, {"Right", Side::Right})
