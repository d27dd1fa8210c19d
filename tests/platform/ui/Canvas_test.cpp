#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"

namespace uitest {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

struct ScaleCase {
    int width;
    int height;
    ui::Canvas::ScreenMatchMode mode;
    float match;
    float scale;
    Vector2 canvasSize;
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaling, ScaleFactorAndSizeFollowTheScreen) {
    const ScaleCase& c = GetParam();
    engine::Screen::SetSize(c.width, c.height);
    ui::Canvas& canvas = MakeCanvas();
    canvas.SetReferenceResolution({1080, 1920});
    canvas.SetScreenMatchMode(c.mode);
    canvas.SetMatchWidthOrHeight(c.match);

    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
    const Rect r = canvas.rectTransform().rect();
    EXPECT_NEAR(r.width, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(r.height, c.canvasSize.y, 0.05f);
    // Whatever the scale, the canvas covers the screen exactly.
    const auto corners = canvas.rectTransform().WorldCorners();
    EXPECT_NEAR(corners[0].x, 0.0f, 0.01f);
    EXPECT_NEAR(corners[0].y, 0.0f, 0.01f);
    EXPECT_NEAR(corners[2].x, static_cast<float>(c.width), 0.01f);
    EXPECT_NEAR(corners[2].y, static_cast<float>(c.height), 0.01f);
}

using Match = ui::Canvas::ScreenMatchMode;
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScaling,
    ::testing::Values(ScaleCase{1080, 1920, Match::MatchWidthOrHeight, 0.0f, 1.0f, {1080, 1920}},
                      ScaleCase{1080, 1920, Match::MatchWidthOrHeight, 1.0f, 1.0f, {1080, 1920}},
                      ScaleCase{540, 960, Match::MatchWidthOrHeight, 0.0f, 0.5f, {1080, 1920}},
                      ScaleCase{540, 960, Match::MatchWidthOrHeight, 0.5f, 0.5f, {1080, 1920}},
                      ScaleCase{1536, 2048, Match::MatchWidthOrHeight, 0.0f, 1536.0f / 1080.0f, {1080, 1440}},
                      ScaleCase{1536, 2048, Match::MatchWidthOrHeight, 1.0f, 2048.0f / 1920.0f, {1440, 1920}},
                      // The geometric mean of the two ratios.
                      ScaleCase{
                          1536, 2048, Match::MatchWidthOrHeight, 0.5f, 1.2316806f, {1247.077f, 1662.769f}},
                      ScaleCase{1536, 2048, Match::Expand, 0.0f, 2048.0f / 1920.0f, {1440, 1920}},
                      ScaleCase{1536, 2048, Match::Shrink, 0.0f, 1536.0f / 1080.0f, {1080, 1440}}));

class CanvasTest : public UiTest {};

TEST_F(CanvasTest, AnAnchoredElementKeepsItsPlaceAcrossScreens) {
    ui::Canvas& canvas = MakeCanvas();
    // A 200 x 100 bar 50 units above the bottom centre of the reference screen.
    ui::RectTransform& bar =
        MakeRect(canvas.gameObject(), "Bar", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {200, 100}});
    struct Expect {
        int width;
        int height;
        Rect screen;
    };
    const Expect cases[] = {{1080, 1920, {440, 50, 200, 100}}, {540, 960, {220, 25, 100, 50}}};
    for (const Expect& e : cases) {
        engine::Screen::SetSize(e.width, e.height);
        const Rect r = bar.ScreenRect();
        EXPECT_NEAR(r.x, e.screen.x, 1e-3f);
        EXPECT_NEAR(r.y, e.screen.y, 1e-3f);
        EXPECT_NEAR(r.width, e.screen.width, 1e-3f);
        EXPECT_NEAR(r.height, e.screen.height, 1e-3f);
    }
}

TEST_F(CanvasTest, ConstantPixelSizeUsesItsOwnFactor) {
    ui::Canvas& canvas = MakeCanvas();
    canvas.SetUiScaleMode(ui::Canvas::ScaleMode::ConstantPixelSize);
    canvas.SetConstantScaleFactor(2.0f);
    EXPECT_EQ(canvas.scaleFactor(), 2.0f);
    EXPECT_EQ(canvas.CanvasSize(), Vector2(540, 960));
    canvas.SetConstantScaleFactor(0.0f);
    EXPECT_EQ(canvas.scaleFactor(), 1.0f);
}

TEST_F(CanvasTest, NonsenseSettingsFallBackToPixels) {
    ui::Canvas& canvas = MakeCanvas();
    canvas.SetReferenceResolution({0, 1920});
    EXPECT_EQ(canvas.scaleFactor(), 1.0f);
    canvas.SetReferenceResolution({1080, 1920});
    canvas.SetMatchWidthOrHeight(7.0f);
    engine::Screen::SetSize(540, 1920);
    EXPECT_NEAR(canvas.scaleFactor(), 1.0f, 1e-5f);  // clamped to matching the height
    engine::Screen::SetSize(0, 0);
    EXPECT_EQ(canvas.scaleFactor(), 1.0f);
}

TEST_F(CanvasTest, ANestedCanvasIsLaidOutLikeAnyChild) {
    ui::Canvas& root = MakeCanvas();
    ui::RectTransform& holder = MakeRect(root.gameObject(), "Holder", Centred({0, 0}, {300, 300}));
    ui::Canvas* nested = holder.gameObject().AddComponent<ui::Canvas>();
    EXPECT_TRUE(root.isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), &root);
    EXPECT_EQ(nested->scaleFactor(), 1.0f);
    EXPECT_EQ(holder.ScreenRect().width, 300.0f);
    EXPECT_EQ(holder.transform().Position(), Vector3(540, 960, 0));
}

TEST_F(CanvasTest, ScalingFieldsAreReadFromTemplates) {
    engine::Screen::SetSize(1536, 2048);
    engine::GameObject* root = FromJson(R"({"name": "UI", "components": [{"type": "engine::ui::Canvas",
        "sortingOrder": 5, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1,
        "screenMatchMode": "MatchWidthOrHeight", "uiScaleMode": "ScaleWithScreenSize"}]})");
    ASSERT_NE(root, nullptr);
    const ui::Canvas* canvas = root->GetComponent<ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder(), 5);
    EXPECT_NEAR(canvas->scaleFactor(), 2048.0f / 1920.0f, 1e-5f);
    // Awake gave it the rectangle it needs.
    EXPECT_NE(root->GetComponent<ui::RectTransform>(), nullptr);
}

}  // namespace
}  // namespace uitest
