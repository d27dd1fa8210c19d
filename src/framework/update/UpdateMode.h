#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Fields.h"

namespace MOLVE::Manager {

// The phase of the frame a registration is called in.
enum class UpdateMode : std::int32_t {
    Update = 0,
    FixedStep = 1,
    Late = 2,
};

inline constexpr std::size_t kUpdateModeCount = 3;

}  // namespace MOLVE::Manager

// Components choose their phase in content (a camera behaviour's "mode", for one).
CROWDBUS_ENUM(MOLVE::Manager::UpdateMode, {"Update", MOLVE::Manager::UpdateMode::Update},
              {"FixedStep", MOLVE::Manager::UpdateMode::FixedStep},
              {"Late", MOLVE::Manager::UpdateMode::Late})
