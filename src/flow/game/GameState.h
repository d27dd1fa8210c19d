#pragma once

#include <cstdint>

enum class GameState : std::int32_t {
    None = 1000,
    Ready = 1001,
    Playing = 1002,
    Resume = 1003,
    Pause = 1004,
    Fail = 1005,
    Complete = 1006,
};

const char* GameStateName(GameState state);
