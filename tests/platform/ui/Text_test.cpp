#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Font.h"
#include "platform/ui/SpriteSheet.h"

namespace uitest {
namespace {

using engine::Rect;
namespace ui = engine::ui;

const ui::Font& Regular() {
    const ui::Font* f = ui::Font::Default(ui::FontStyle::Normal);
    if (f == nullptr) throw std::runtime_error("DejaVu Sans is not installed");
    return *f;
}

TEST(Font, TheDefaultFacesAreFoundAndMeasureLikeAProportionalFont) {
    engine::World world;  // fonts are kept per world
    const ui::Font* regular = ui::Font::Default(ui::FontStyle::Normal);
    const ui::Font* bold = ui::Font::Default(ui::FontStyle::Bold);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(regular, bold);
    EXPECT_TRUE(std::filesystem::exists(regular->Path()));
    EXPECT_EQ(ui::Font::Default(ui::FontStyle::Normal), regular) << "loaded once";

    EXPECT_GT(regular->Advance('W', 40), regular->Advance('i', 40));
    EXPECT_NEAR(regular->Advance('W', 80), 2.0f * regular->Advance('W', 40), 1e-3f);
    EXPECT_GT(bold->Advance('a', 40), regular->Advance('a', 40));
    EXPECT_LT(regular->Kerning('A', 'V', 40), 0.0f) << "A and V tuck together";
    EXPECT_EQ(regular->Kerning('H', 'H', 40), 0.0f);
    EXPECT_GT(regular->Ascent(40), 0.0f);
    EXPECT_LT(regular->Descent(40), 0.0f);
    EXPECT_NEAR(regular->LineHeight(40), regular->Ascent(40) - regular->Descent(40) + regular->LineGap(40),
                1e-3f);
    EXPECT_GT(regular->LineHeight(40), 40.0f);
    EXPECT_TRUE(regular->HasGlyph('A'));
    EXPECT_FALSE(regular->HasGlyph(0x4E0D)) << "no CJK in DejaVu Sans";
    EXPECT_GT(regular->Advance(0x4E0D, 40), 0.0f) << "a missing glyph still takes room";
}

TEST(Font, GlyphsRasteriseForTheRenderer) {
    engine::World world;  // fonts are kept per world
    ui::Font::GlyphBitmap bitmap;
    ASSERT_TRUE(Regular().Rasterize('A', 32, bitmap));
    EXPECT_GT(bitmap.width, 10);
    EXPECT_GT(bitmap.height, 10);
    EXPECT_LT(bitmap.yOffset, 0) << "the top of an A is above the baseline";
    EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.width * bitmap.height));
    int inked = 0;
    for (unsigned char p : bitmap.pixels) inked += p > 128 ? 1 : 0;
    EXPECT_GT(inked, 20);
    EXPECT_FALSE(Regular().Rasterize(' ', 32, bitmap));
    EXPECT_FALSE(Regular().Rasterize('A', -1, bitmap));
}

// A world's fonts go with it: the next world loads its own, and there are none without one.
TEST(Font, EachWorldLoadsItsOwnFonts) {
    {
        engine::World world;
        ASSERT_NE(ui::Font::Default(ui::FontStyle::Normal), nullptr);
    }
    EXPECT_EQ(ui::Font::Default(ui::FontStyle::Normal), nullptr);
    const std::string missing = "/nonexistent/Twice.ttf";
    for (int world_count = 0; world_count < 2; ++world_count) {
        engine::World world;
        engine::LogCapture capture;
        EXPECT_EQ(ui::Font::Load(missing), nullptr);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "reported again in world " << world_count;
    }
}

TEST(Font, AMissingFileIsReportedOnceAndGivesNoFont) {
    engine::World world;  // fonts are kept per world
    // Fonts are cached per world; a fresh name as well keeps the test independent of earlier runs.
    static int run = 0;
    const std::string path = "/nonexistent/NoSuch-" + std::to_string(++run) + ".ttf";
    engine::LogCapture capture;
    EXPECT_EQ(ui::Font::Load(path), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, path));
    EXPECT_EQ(ui::Font::Load(path), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(ui::Font::Locate("NoSuchFont-Anywhere.ttf"), "");
}

class TextTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();

    ui::Text& MakeText(const std::string& text, float size,
                       Placement placement = Centred({0, 0}, {1000, 400})) {
        ui::RectTransform& rect = MakeRect(canvas.gameObject(), "Label", placement);
        ui::Text* t = rect.gameObject().AddComponent<ui::Text>();
        t->SetText(text);
        t->SetFontSize(size);
        return *t;
    }
};

TEST_F(TextTest, MeasuredWidthGrowsWithTheTextAndTheFontSize) {
    ui::Text& label = MakeText("Level 1", 36);
    const float one = label.preferredWidth();
    label.SetText("Level 10");
    const float ten = label.preferredWidth();
    label.SetText("Level 100");
    const float hundred = label.preferredWidth();
    EXPECT_GT(one, 0.0f);
    EXPECT_NEAR(ten - one, Regular().Advance('0', 36), 1e-3f);
    EXPECT_NEAR(hundred - ten, Regular().Advance('0', 36), 1e-3f);

    label.SetFontSize(72);
    EXPECT_NEAR(label.preferredWidth(), 2.0f * hundred, 1e-2f);
    label.SetFontStyle(ui::FontStyle::Bold);
    EXPECT_GT(label.preferredWidth(), 2.0f * hundred);
}

TEST_F(TextTest, WidthIsTheSumOfAdvancesAndKerning) {
    ui::Text& label = MakeText("AVA", 40);
    const ui::Font& f = Regular();
    const float expected =
        f.Advance('A', 40) * 2 + f.Advance('V', 40) + f.Kerning('A', 'V', 40) + f.Kerning('V', 'A', 40);
    EXPECT_NEAR(label.preferredWidth(), expected, 1e-3f);
    EXPECT_LT(label.preferredWidth(), f.Advance('A', 40) * 2 + f.Advance('V', 40));
}

TEST_F(TextTest, RichTextSizesAndColoursReachTheLayout) {
    ui::Text& label = MakeText("a<size=72>b</size><color=red>c</color>", 36);
    const ui::TextLayout& layout = label.textLayout();
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[1].size, 72.0f);
    const auto& runs = label.runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[static_cast<std::size_t>(layout.glyphs[2].run)].hasColor);
    EXPECT_EQ(runs[static_cast<std::size_t>(layout.glyphs[2].run)].color, (engine::Color{1, 0, 0, 1}));
    // One line tall enough for the big letter, all on one baseline.
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_NEAR(layout.lines[0].ascent, Regular().Ascent(72), 1e-3f);
    EXPECT_EQ(layout.glyphs[0].position.y, layout.glyphs[1].position.y);

    label.SetRichText(false);
    EXPECT_EQ(label.runs().size(), 1u);
    EXPECT_EQ(label.textLayout().glyphs.size(), std::string("a<size=72>b</size><color=red>c</color>").size());
}

TEST_F(TextTest, InlineSpritesTakeRoomFromTheirSheet) {
    ui::Text& label = MakeText("+ <sprite=0> <sprite=1>", 40);
    const float withoutSheet = label.preferredWidth();
    const float space = Regular().Advance(' ', 40);
    const float plus = Regular().Advance('+', 40) + Regular().Kerning('+', ' ', 40);
    // Without a sheet each sprite keeps a square.
    EXPECT_NEAR(withoutSheet, plus + space + 40 + space + 40, 1e-2f);

    ui::SpriteSheet* sheet = engine::Resources::Load<ui::SpriteSheet>("Sprites/Inline");
    ASSERT_NE(sheet, nullptr);
    label.SetSpriteAsset(sheet);
    // The second sprite is twice as wide as it is tall.
    EXPECT_NEAR(label.preferredWidth(), plus + space + 40 + space + 80, 1e-2f);
    const ui::TextLayout& layout = label.textLayout();
    int sprites = 0;
    for (const ui::TextGlyph& g : layout.glyphs) {
        if (!g.IsSprite()) continue;
        ++sprites;
        EXPECT_EQ(g.height, 40.0f);
        EXPECT_LT(g.bottom, 0.0f) << "sits on the descender";
    }
    EXPECT_EQ(sprites, 2);
}

TEST_F(TextTest, LongTextWrapsAtSpacesInsideTheRectangle) {
    ui::Text& label =
        MakeText("The quick brown fox jumps over the lazy dog", 40, Centred({0, 0}, {300, 400}));
    const ui::TextLayout& layout = label.textLayout();
    ASSERT_GT(layout.lines.size(), 2u);
    for (const ui::TextLine& line : layout.lines) EXPECT_LE(line.width, 300.0f + 0.01f);
    // Every line starts at a word: the glyph before it is a space.
    for (std::size_t l = 1; l < layout.lines.size(); ++l) {
        const std::size_t first = static_cast<std::size_t>(layout.lines[l].firstGlyph);
        EXPECT_EQ(layout.glyphs[first - 1].codepoint, U' ');
        EXPECT_NE(layout.glyphs[first].codepoint, U' ');
    }
    EXPECT_NEAR(label.preferredHeight(), layout.height, 1e-3f);
    EXPECT_NEAR(layout.height, static_cast<float>(layout.lines.size()) * Regular().LineHeight(40), 1e-2f);

    label.SetWordWrapping(false);
    EXPECT_EQ(label.textLayout().lines.size(), 1u);
    EXPECT_GT(label.preferredWidth(), 300.0f);
}

TEST_F(TextTest, AWordLongerThanTheLineIsBrokenInsideIt) {
    ui::Text& label = MakeText("Supercalifragilistic", 40, Centred({0, 0}, {150, 400}));
    const ui::TextLayout& layout = label.textLayout();
    EXPECT_GT(layout.lines.size(), 1u);
    for (const ui::TextLine& line : layout.lines) {
        EXPECT_GT(line.glyphCount, 0);
        EXPECT_LE(line.width, 150.0f + 0.01f);
    }
}

TEST_F(TextTest, LineBreaksStartNewLinesAndTheWidestLineIsThePreferredWidth) {
    ui::Text& label = MakeText("ab\nabcdef\n", 40);
    const ui::TextLayout& layout = label.textLayout();
    ASSERT_EQ(layout.lines.size(), 3u) << "a final line break leaves an empty last line";
    EXPECT_EQ(layout.lines[2].glyphCount, 0);
    ui::Text& other = MakeText("abcdef", 40);
    EXPECT_NEAR(label.preferredWidth(), other.preferredWidth(), 1e-3f);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
    ui::Text& label = MakeText("Hi", 40, Centred({0, 0}, {400, 200}));
    const Rect area = label.rectTransform().rect();
    const float width = label.preferredWidth();

    label.SetAlignment(engine::ui::TextAnchor::UpperLeft);
    const ui::TextLayout& upper = label.textLayout();
    EXPECT_EQ(upper.glyphs[0].position.x, area.x);
    EXPECT_NEAR(upper.lines[0].baseline, area.yMax() - Regular().Ascent(40), 1e-3f);

    label.SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    const ui::TextLayout& middle = label.textLayout();
    EXPECT_NEAR(middle.glyphs[0].position.x, area.x + (area.width - width) * 0.5f, 1e-3f);
    const float top = middle.lines[0].baseline + middle.lines[0].ascent;
    EXPECT_NEAR(top - middle.height * 0.5f, area.y + area.height * 0.5f, 1e-3f);

    label.SetAlignment(engine::ui::TextAnchor::LowerRight);
    const ui::TextLayout& lower = label.textLayout();
    EXPECT_NEAR(lower.glyphs[0].position.x + width, area.xMax(), 1e-3f);
    EXPECT_NEAR(lower.lines[0].baseline + lower.lines[0].ascent - lower.height, area.y, 1e-3f);
}

TEST_F(TextTest, AutoSizeShrinksTheLabelToFitAndKeepsShortTextAtTheMaximum) {
    ui::Text& label = MakeText("Short", 36, Centred({0, 0}, {400, 120}));
    label.SetAutoSize(true);
    label.SetFontSizeMin(10);
    label.SetFontSizeMax(60);
    EXPECT_EQ(label.resolvedFontSize(), 60.0f);

    label.SetText("A much longer message that cannot fit at sixty pixels in this box");
    const float size = label.resolvedFontSize();
    EXPECT_LT(size, 60.0f);
    EXPECT_GT(size, 10.0f);
    const ui::TextLayout& layout = label.textLayout();
    EXPECT_LE(layout.height, 120.0f + 0.01f);
    EXPECT_LE(layout.width, 400.0f + 0.01f);
}

TEST_F(TextTest, ALabelFromATemplateKeepsItsAuthoredSettings) {
    engine::GameObject* root = FromJson(R"({"name": "UI", "components": [{"type": "engine::ui::Canvas"}],
        "children": [{"name": "Money", "components": [
            {"type": "engine::ui::RectTransform", "sizeDelta": [600, 100]},
            {"type": "engine::ui::Text", "text": "+   <sprite=0>120", "fontSize": 50, "fontStyle": "Bold",
             "alignment": "MiddleRight", "color": "#FFEB04", "spriteAsset": "asset:Sprites/Inline"}]}]})");
    ASSERT_NE(root, nullptr);
    const ui::Text* money = root->transform().Find("Money")->gameObject().GetComponent<ui::Text>();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->fontStyle(), ui::FontStyle::Bold);
    EXPECT_EQ(money->alignment(), ui::TextAnchor::MiddleRight);
    EXPECT_NE(money->spriteAsset(), nullptr);
    EXPECT_EQ(money->runs().size(), 3u);
    EXPECT_TRUE(money->runs()[0].bold);
    EXPECT_NEAR(money->textLayout().glyphs.back().position.x + money->textLayout().glyphs.back().advance,
                300.0f, 1e-2f);
}

}  // namespace
}  // namespace uitest
