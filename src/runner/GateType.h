#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Fields.h"

namespace MOLVE::Game {

// What a gate changes on the bus; the name is shown on the gate's label.
enum class GateType : std::int32_t { None = 0, Length = 1, Width = 2 };

constexpr std::string_view GateTypeName(GateType type) {
    switch (type) {
        case GateType::Length:
            return "Length";
        case GateType::Width:
            return "Width";
        case GateType::None:
            break;
    }
    return "None";
}

}  // namespace MOLVE::Game

CROWDBUS_ENUM(MOLVE::Game::GateType, {"None", MOLVE::Game::GateType::None},
              {"Length", MOLVE::Game::GateType::Length}, {"Width", MOLVE::Game::GateType::Width})
