#pragma once

#include <cstdint>

namespace MOLVE::UIFramework {

enum class WinEnum : std::int32_t {
    None = 100,
    Main = 101,
    Pause = 102,
    Setting = 103,
    Bezier = 104,
    Upgrade = 105,
    Guide = 106,
    Special = 107,
    Complete = 108,
    Fail = 109,
};

enum class WinType : std::int32_t { None = 200, Normal = 201, Interlude = 202, Notify = 203 };

const char* WinEnumName(WinEnum value);
const char* WinTypeName(WinType value);

}  // namespace MOLVE::UIFramework
