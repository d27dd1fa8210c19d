#include "platform/ui/LandscapeLayout.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/Screen.h"

namespace uitest {
namespace {

using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

// The game's canvas: 1080 x 1920 reference, matched half by width and half by height, with a
// bottom-anchored hint that has a landscape placement.
constexpr const char* kTemplate = R"({"name": "UI", "components": [{"type": "engine::ui::Canvas",
    "referenceResolution": [1080, 1920], "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 0.5,
    "uiScaleMode": "ScaleWithScreenSize"}],
  "children": [{"name": "Hint", "scale": [1, 1, 1], "components": [
    {"type": "engine::ui::RectTransform", "anchorMin": [0.5, 0.6], "anchorMax": [0.5, 0.6],
     "anchoredPosition": [0, 40], "sizeDelta": [600, 140]},
    {"type": "engine::ui::LandscapeLayout", "landscapeAnchoredPosition": [420, -240], "landscapeScale": 0.75}]}]})";

class LandscapeLayoutTest : public UiTest {
protected:
    ui::RectTransform& Hint() {
        engine::Transform* hint = root->transform().Find("Hint");
        EXPECT_NE(hint, nullptr);
        return *hint->gameObject().GetComponent<ui::RectTransform>();
    }
    engine::GameObject* root = nullptr;
};

TEST_F(LandscapeLayoutTest, TheRectangleFollowsTheScreensShapeAndGetsItsOwnPlacementBack) {
    struct Case {
        int width, height;
        Vector2 position;
        float scale;
    };
    // Portrait keeps the template's placement; a landscape screen (also a nearly square one) takes
    // the other; turning back restores the first exactly.
    const Case cases[] = {{540, 960, {0, 40}, 1.0f},
                          {960, 540, {420, -240}, 0.75f},
                          {1080, 1920, {0, 40}, 1.0f},
                          {1200, 1000, {420, -240}, 0.75f},
                          {1000, 1200, {0, 40}, 1.0f}};
    engine::Screen::SetSize(cases[0].width, cases[0].height);
    root = FromJson(kTemplate);
    ASSERT_NE(root, nullptr);
    ui::RectTransform& hint = Hint();
    const auto* layout = hint.gameObject().GetComponent<ui::LandscapeLayout>();
    ASSERT_NE(layout, nullptr);
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        world.Step();
        EXPECT_EQ(hint.anchoredPosition(), c.position) << c.width << "x" << c.height;
        EXPECT_EQ(hint.transform().LocalScale(), Vector3(c.scale, c.scale, 1.0f))
            << c.width << "x" << c.height;
        EXPECT_EQ(layout->Landscape(), c.width > c.height);
    }
}

TEST_F(LandscapeLayoutTest, InLandscapeTheHintSitsWhereTheTemplateSaysOnScreen) {
    engine::Screen::SetSize(960, 540);
    root = FromJson(kTemplate);
    ASSERT_NE(root, nullptr);
    world.Step();
    // Canvas scale 0.5: the anchor is 0.6 of the height up, moved by (420, -240) canvas units.
    const Vector2 centre = CentreOf(Hint());
    EXPECT_NEAR(centre.x, 480.0f + 210.0f, 0.5f);
    EXPECT_NEAR(centre.y, 0.6f * 540.0f - 120.0f, 0.5f);
    EXPECT_NEAR(Hint().ScreenRect().width, 600.0f * 0.5f * 0.75f, 0.5f);
}

}  // namespace
}  // namespace uitest
