#pragma once

#include <string>

#include "platform/core/MathUtil.h"

namespace engine::ui {

// A stretch of a label's text with one style, as rich-text tags left it; or one inline sprite.
struct TextRun {
    // UTF-8; empty for an inline sprite.
    std::string text;
    // An index into the label's sprite sheet, or -1 for text.
    int spriteIndex = -1;
    // Pixel size of the em.
    float size = 0.0f;
    bool bold = false;
    // False: drawn in the label's own colour.
    bool hasColor = false;
    Color color;

    bool IsSprite() const { return spriteIndex >= 0; }
};

}  // namespace engine::ui
