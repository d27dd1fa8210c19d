#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>

#include "platform/core/World.h"
#include "platform/ui/Font.h"

namespace {

// The overlay's first frame builds Dear ImGui's font atlas through the same stb_truetype and
// rectangle packer that the game's own text uses; both must come from one implementation.
class FontAtlasTest : public ::testing::Test {
protected:
    FontAtlasTest() { ImGui::CreateContext(); }
    ~FontAtlasTest() override { ImGui::DestroyContext(); }
};

TEST_F(FontAtlasTest, TheOverlayFontAtlasPacksAndRasterisesItsGlyphs) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    int inked = 0;
    for (int i = 0; i < width * height; ++i) inked += pixels[i * 4 + 3] > 128 ? 1 : 0;
    EXPECT_GT(inked, 1000);  // the default font's printable ASCII, not an empty sheet

    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    const ImFontGlyph* glyph = font->FindGlyphNoFallback('A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_GT(glyph->X1 - glyph->X0, 0.0f);
    EXPECT_LE(glyph->U1, 1.0f);
    EXPECT_LE(glyph->V1, 1.0f);
}

TEST_F(FontAtlasTest, TheGameFontRasterisesBesideTheOverlayAtlas) {
    engine::World world;  // the game's fonts are kept per world
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);

    const engine::ui::Font* font = engine::ui::Font::Default(engine::ui::FontStyle::Normal);
    ASSERT_NE(font, nullptr);
    engine::ui::Font::GlyphBitmap glyph;
    ASSERT_TRUE(font->Rasterize(U'B', 40.0f, glyph));
    EXPECT_GT(glyph.width, 10);
    EXPECT_GT(glyph.height, 20);
    int inked = 0;
    for (const std::uint8_t coverage : glyph.pixels) inked += coverage > 128 ? 1 : 0;
    EXPECT_GT(inked, 50);
    EXPECT_GT(font->Advance(U'W', 40.0f), font->Advance(U'i', 40.0f));
}

}  // namespace
