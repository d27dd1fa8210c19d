#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

enum class FontStyle { Normal, Bold };

// A TrueType font, loaded once per file and kept for the world (there is none without a world).
// Sizes are pixel sizes of the em square (a 40 px font has an em 40 pixels tall); every metric here
// is in pixels at the size asked for, y up from the baseline. The layout of labels measures with it
// and the renderer rasterises glyphs with it, so what is measured is what is drawn.
class Font {
public:
    // The game's faces: DejaVu Sans and DejaVu Sans Bold. Looked for in the assets' "Fonts" folder,
    // then where the Debian package fonts-dejavu-core puts them, then anywhere under the system font
    // folders. Null, with one error line naming the file, when the font cannot be found.
    static const Font* Default(FontStyle style);
    // Any TrueType file; null (with one error line) if it cannot be read.
    static const Font* Load(const std::string& path);
    // Where a font file of that name would be found, or "" (see Default for the search order).
    static std::string Locate(std::string_view fileName);
    static const char* FileNameOf(FontStyle style);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return m_Path; }

    // Font units to pixels for an em of `pixelSize`.
    float Scale(float pixelSize) const;
    float Ascent(float pixelSize) const;
    // Below the baseline, so negative.
    float Descent(float pixelSize) const;
    float LineGap(float pixelSize) const;
    // Baseline to baseline.
    float LineHeight(float pixelSize) const;
    // Horizontal pen advance (the font's missing-glyph box for a codepoint it lacks).
    float Advance(char32_t codepoint, float pixelSize) const;
    // Added between two consecutive glyphs; usually 0 or negative.
    float Kerning(char32_t left, char32_t right, float pixelSize) const;
    bool HasGlyph(char32_t codepoint) const;

    // One glyph as an 8-bit coverage bitmap, rows from the top. (xOffset, yOffset) place its top-left
    // corner relative to the pen on the baseline, y DOWN as bitmaps go.
    struct GlyphBitmap {
        int width = 0;
        int height = 0;
        int xOffset = 0;
        int yOffset = 0;
        std::vector<std::uint8_t> pixels;
    };
    // False for a glyph without pixels (a space) or an invalid size.
    bool Rasterize(char32_t codepoint, float pixelSize, GlyphBitmap& out) const;

private:
    struct Impl;
    explicit Font(std::string path);

    std::string m_Path;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine::ui
