#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>

#include "platform/ui/Font.h"

namespace engine::gl {

// Glyphs rasterised with the interface's own fonts (the faces labels are measured with), packed
// into one 8-bit texture in shelves. When it fills up it starts over; the frame that overflowed may
// show stale glyphs once, the next one is right.
class GlyphAtlas {
public:
    struct Glyph {
        bool hasPixels = false;
        int width = 0;
        int height = 0;
        int xOffset = 0;  // from the pen, pixels, y down (as Font::GlyphBitmap)
        int yOffset = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 at the glyph's top
    };

    static constexpr int kSize = 1024;
    static constexpr int kMaxPixelSize = 160;

    ~GlyphAtlas() { Release(); }
    bool Init();
    void Release();

    // The glyph at a whole pixel size (clamped to 1..kMaxPixelSize); null without a font.
    const Glyph* Get(ui::FontStyle style, char32_t codepoint, int pixelSize);
    GLuint Texture() const { return m_Texture; }
    int Resets() const { return m_Resets; }
    std::size_t Count() const { return m_Glyphs.size(); }

private:
    void Reset();
    GLuint m_Texture = 0;
    int m_ShelfX = 0;
    int m_ShelfY = 0;
    int m_ShelfHeight = 0;
    int m_Resets = 0;
    std::unordered_map<std::uint64_t, Glyph> m_Glyphs;
    ui::Font::GlyphBitmap m_Bitmap;
};

}  // namespace engine::gl
