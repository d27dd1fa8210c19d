#include "framework/utils/Extend.h"

#include <cmath>
#include <cstdio>

std::string Extend::Colorful(std::string_view str, const engine::Color& color) {
    auto channel = [](float v) {
        const float clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<int>(std::lround(clamped * 255.0f));
    };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return Colorful(str, std::string_view(hex));
}
