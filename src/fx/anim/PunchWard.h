#pragma once

#include <cstdint>

#include "platform/core/Fields.h"

// Which way a punch is running: growing towards its peak or shrinking back.
enum class PunchWard : std::int32_t { Forward = 0, Backward = 1 };

CROWDBUS_ENUM(PunchWard, {"Forward", PunchWard::Forward}, {"Backward", PunchWard::Backward})
