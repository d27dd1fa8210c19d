#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Screen.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/TextRun.h"

namespace engine::ui {

class Font;
class SpriteSheet;

// One placed character or inline sprite of a label.
struct TextGlyph {
    // The character; 0 for an inline sprite.
    char32_t codepoint = 0;
    // The sprite sheet index of an inline sprite, or -1.
    int spriteIndex = -1;
    // The run it came from (colour, size, weight).
    int run = 0;
    float size = 0.0f;
    bool bold = false;
    // The pen position: the glyph's origin on its baseline, in the label's local space (relative to
    // its pivot, y up). A renderer places the font's bitmap (Font::Rasterize) relative to it.
    Vector2 position{0.0f, 0.0f};
    float advance = 0.0f;
    // An inline sprite's box: from the pen, `width` wide, rising from `bottom` (relative to the
    // baseline) for `height`.
    float width = 0.0f;
    float height = 0.0f;
    float bottom = 0.0f;
    int line = 0;
    // Kerning against the previous glyph (dropped at the start of a line).
    float kerning = 0.0f;

    bool IsSprite() const { return spriteIndex >= 0; }
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    // Without trailing spaces.
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;  // negative
    float height = 0.0f;
    float baseline = 0.0f;  // y in local space
};

// Labels laid out into lines and glyph positions.
class TextLayout {
public:
    struct Settings {
        // The rectangle to align in (local space). Its width is the wrapping width.
        Rect area{0.0f, 0.0f, 0.0f, 0.0f};
        bool wrap = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        // Multiplies the distance between baselines.
        float lineSpacing = 1.0f;
        // Multiplies every run's size (auto-sizing).
        float sizeScale = 1.0f;
        const SpriteSheet* sprites = nullptr;
        const Font* regular = nullptr;
        const Font* bold = nullptr;
    };

    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    // The widest line and the sum of the line heights.
    float width = 0.0f;
    float height = 0.0f;

    // Lays `runs` out; without a font the layout is empty.
    static void Build(const std::vector<TextRun>& runs, const Settings& settings, TextLayout& out);
    void Clear();
};

}  // namespace engine::ui
