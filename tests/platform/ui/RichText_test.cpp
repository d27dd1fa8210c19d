#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {
namespace {

using engine::Color;
namespace ui = engine::ui;

struct Expected {
    std::string text;
    int sprite = -1;
    float size = 36.0f;
    bool bold = false;
    bool hasColor = false;
    Color color{};
};

struct ParseCase {
    const char* input;
    std::vector<Expected> runs;
};

Expected Plain(std::string text, float size = 36.0f) {
    return {std::move(text), -1, size, false, false, {}};
}
Expected Colored(std::string text, Color c) {
    return {std::move(text), -1, 36.0f, false, true, c};
}
Expected SpriteRun(int index) {
    return {"", index, 36.0f, false, false, {}};
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class RichTextParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParsing, SplitsTextIntoStyledRuns) {
    const ParseCase& c = GetParam();
    std::vector<ui::TextRun> runs;
    ui::RichText::Parse(c.input, 36.0f, false, runs);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.input;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(c.input) + " run " + std::to_string(i));
        const Expected& e = c.runs[i];
        EXPECT_EQ(runs[i].text, e.text);
        EXPECT_EQ(runs[i].spriteIndex, e.sprite);
        EXPECT_FLOAT_EQ(runs[i].size, e.size);
        EXPECT_EQ(runs[i].bold, e.bold);
        EXPECT_EQ(runs[i].hasColor, e.hasColor);
        if (e.hasColor) {
            EXPECT_NEAR(runs[i].color.r, e.color.r, 1e-6f);
            EXPECT_NEAR(runs[i].color.g, e.color.g, 1e-6f);
            EXPECT_NEAR(runs[i].color.b, e.color.b, 1e-6f);
            EXPECT_NEAR(runs[i].color.a, e.color.a, 1e-6f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParsing,
    ::testing::Values(
        ParseCase{"Level 3", {Plain("Level 3")}}, ParseCase{"", {}},
        ParseCase{"a<color=#FF0000>b</color>c", {Plain("a"), Colored("b", kRed), Plain("c")}},
        ParseCase{"<color=red>x</color>", {Colored("x", kRed)}},
        ParseCase{"<COLOR=Blue>x", {Colored("x", kBlue)}},
        ParseCase{"<color=\"red\">x", {Colored("x", kRed)}},
        ParseCase{"<color=#00FF0080>x", {Colored("x", {0, 1, 0, 128.0f / 255.0f})}},
        ParseCase{"<color=#F00>x", {Colored("x", kRed)}},
        ParseCase{"<color=#FFEB04>Warn</color>", {Colored("Warn", {1, 235.0f / 255.0f, 4.0f / 255.0f, 1})}},
        ParseCase{"<color=red>r<color=blue>b</color>r</color>k",
                  {Colored("r", kRed), Colored("b", kBlue), Colored("r", kRed), Plain("k")}},
        ParseCase{"<size=20>s</size>m", {Plain("s", 20), Plain("m")}},
        ParseCase{"<size=150%>x", {Plain("x", 54)}},
        ParseCase{"<size=+4>x<size=-10>y", {Plain("x", 40), Plain("y", 30)}},
        ParseCase{"<size=24px>x", {Plain("x", 24)}},
        ParseCase{"+   <sprite=0>100", {Plain("+   "), SpriteRun(0), Plain("100")}},
        ParseCase{"<sprite index=2>", {SpriteRun(2)}},
        ParseCase{"<color=red><sprite=1></color>", {{"", 1, 36.0f, false, true, kRed}}},
        ParseCase{"<b>Bold</b> not", {{"Bold", -1, 36.0f, true, false, {}}, Plain(" not")}},
        ParseCase{"one<br>two", {Plain("one\ntwo")}},
        // Whatever is not a tag stays visible.
        ParseCase{"<i>x</i>", {Plain("<i>x</i>")}}, ParseCase{"<color=nope>x", {Plain("<color=nope>x")}},
        ParseCase{"<size=big>x", {Plain("<size=big>x")}}, ParseCase{"<sprite=-1>", {Plain("<sprite=-1>")}},
        ParseCase{"a < b > c", {Plain("a < b > c")}}, ParseCase{"x<", {Plain("x<")}},
        ParseCase{"</color>x</b>", {Plain("x")}}));

TEST(RichText, PlainKeepsTagsAsText) {
    std::vector<ui::TextRun> runs;
    ui::RichText::Plain("<b>x</b>", 20.0f, true, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b>x</b>");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].size, 20.0f);
}

}  // namespace
}  // namespace uitest
