/*
 * Rasterises glyphs on first request and packs them from left to right into shelves of a
 * single-channel texture. Get returns a cached glyph or draws, places and uploads a new one, and
 * starts the whole atlas again through Reset when no shelf is left. Init must come first, with a
 * current GL context, or new glyphs come back null. Returned pointers last until the next Reset or
 * Release, so a later Get can end them.
 */
#include "platform/render/gl/ui/GlyphAtlas.h"

#include <algorithm>
#include <vector>

namespace engine::gl {

bool GlyphAtlas::Init() {
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A one-pixel blank border keeps linear filtering from bleeding between neighbours.
    m_ShelfX = m_ShelfY = 1;
    m_ShelfHeight = 0;
    return m_Texture != 0;
}

void GlyphAtlas::Release() {
    if (m_Texture != 0) glDeleteTextures(1, &m_Texture);
    m_Texture = 0;
    m_Glyphs.clear();
}

void GlyphAtlas::Reset() {
    // Cleared, not only forgotten: linear filtering at a new glyph's edge would pick up the old
    // ones' pixels as faint lines.
    if (m_Texture != 0) {
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kSize) * kSize, 0);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    }
    m_Glyphs.clear();
    m_ShelfX = m_ShelfY = 1;
    m_ShelfHeight = 0;
    // A caller can compare this count to learn that texture coordinates it took earlier no longer
    // hold.
    ++m_Resets;
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(ui::FontStyle style, char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // Bit 0 is the bold flag, the size starts at bit 1 and the codepoint at bit 16. The size limit
    // of 160 takes 320 once shifted, well clear of the codepoint.
    const std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 16) |
                              (static_cast<std::uint64_t>(pixelSize) << 1) |
                              (style == ui::FontStyle::Bold ? 1u : 0u);
    auto it = m_Glyphs.find(key);
    if (it != m_Glyphs.end()) return &it->second;
    const ui::Font* font = ui::Font::Default(style);
    if (font == nullptr || m_Texture == 0) return nullptr;

    Glyph glyph;
    // The size test makes sure that any accepted glyph fits an empty atlas with its border, so one
    // Reset is enough.
    if (font->Rasterize(codepoint, static_cast<float>(pixelSize), m_Bitmap) && m_Bitmap.width < kSize - 2 &&
        m_Bitmap.height < kSize - 2) {
        // At m_ShelfX 1000 a glyph 30 wide would need 1031 of 1024, so it opens a new shelf, one
        // blank row below the tallest glyph of the last.
        if (m_ShelfX + m_Bitmap.width + 1 > kSize) {
            m_ShelfX = 1;
            m_ShelfY += m_ShelfHeight + 1;
            m_ShelfHeight = 0;
        }
        if (m_ShelfY + m_Bitmap.height + 1 > kSize) Reset();
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        // Rows are tightly packed bytes; at the default alignment of 4, a glyph 7 wide would be
        // read as 8 bytes per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, m_ShelfX, m_ShelfY, m_Bitmap.width, m_Bitmap.height, GL_RED,
                        GL_UNSIGNED_BYTE, m_Bitmap.pixels.data());
        glyph.hasPixels = true;
        glyph.width = m_Bitmap.width;
        glyph.height = m_Bitmap.height;
        glyph.xOffset = m_Bitmap.xOffset;
        glyph.yOffset = m_Bitmap.yOffset;
        constexpr float inv = 1.0f / static_cast<float>(kSize);
        glyph.u0 = static_cast<float>(m_ShelfX) * inv;
        glyph.v0 = static_cast<float>(m_ShelfY) * inv;
        glyph.u1 = static_cast<float>(m_ShelfX + m_Bitmap.width) * inv;
        glyph.v1 = static_cast<float>(m_ShelfY + m_Bitmap.height) * inv;
        m_ShelfX += m_Bitmap.width + 1;
        m_ShelfHeight = std::max(m_ShelfHeight, m_Bitmap.height);
    }
    // Glyphs without pixels are stored too, so they are not rasterised again on each request.
    return &m_Glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine::gl
