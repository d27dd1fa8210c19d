#pragma once

#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"

// The one way the game writes its log, and its rich-text helpers.
class Extend {
public:
    static void Log(std::string_view message) { engine::Log::Info(message); }
    static void Warn(std::string_view message) { engine::Log::Warning(message); }
    static void Error(std::string_view message) { engine::Log::Error(message); }

    // "<color=#RRGGBB>str</color>", each channel clamped to 0..1, times 255, rounded.
    static std::string Colorful(std::string_view str, const engine::Color& color);
    static std::string Colorful(std::string_view str, std::string_view color) {
        return "<color=" + std::string(color) + ">" + std::string(str) + "</color>";
    }
};
