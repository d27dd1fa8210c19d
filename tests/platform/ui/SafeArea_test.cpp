#include "platform/ui/SafeArea.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/Screen.h"

namespace uitest {
namespace {

using engine::Rect;
using engine::Vector2;
namespace ui = engine::ui;

class SafeAreaTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();
};

TEST_F(SafeAreaTest, TheRectangleCoversTheSafeAreaAndFollowsItsChanges) {
    // A notch of 80 pixels at the top and a home bar of 60 at the bottom.
    engine::Screen::SetSafeArea({0, 60, 1080, 1780});
    ui::RectTransform& views = MakeRect(canvas.gameObject(), "Views", Centred({0, 0}, {10, 10}));
    views.gameObject().AddComponent<ui::SafeArea>();
    EXPECT_EQ(views.ScreenRect(), (Rect{0, 60, 1080, 1780}));
    EXPECT_EQ(views.anchorMin(), Vector2(0, 60.0f / 1920.0f));
    EXPECT_EQ(views.anchorMax(), Vector2(1, 1840.0f / 1920.0f));

    // A landscape-ish change of screen with side insets, seen at the next frame.
    engine::Screen::SetSize(1536, 2048);
    engine::Screen::SetSafeArea({40, 0, 1456, 2000});
    world.Step();
    const Rect r = views.ScreenRect();
    EXPECT_NEAR(r.x, 40.0f, 1e-2f);
    EXPECT_NEAR(r.y, 0.0f, 1e-2f);
    EXPECT_NEAR(r.width, 1456.0f, 1e-2f);
    EXPECT_NEAR(r.height, 2000.0f, 1e-2f);

    // No safe area reported: the whole screen.
    engine::Screen::SetSafeArea({});
    world.Step();
    EXPECT_EQ(views.anchorMin(), Vector2(0, 0));
    EXPECT_EQ(views.anchorMax(), Vector2(1, 1));
}

TEST_F(SafeAreaTest, InsideASmallerParentTheAnchorsAreRelativeToIt) {
    engine::Screen::SetSafeArea({0, 100, 1080, 1720});
    // The lower half of the screen.
    ui::RectTransform& half =
        MakeRect(canvas.gameObject(), "Half", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    ui::RectTransform& inner = MakeRect(half.gameObject(), "Inner", Stretch());
    inner.gameObject().AddComponent<ui::SafeArea>();
    EXPECT_EQ(inner.anchorMin(), Vector2(0, 100.0f / 960.0f));
    const Rect r = inner.ScreenRect();
    EXPECT_NEAR(r.y, 100.0f, 1e-3f);
    EXPECT_NEAR(r.yMax(), 1820.0f, 1e-3f) << "reaches past its parent to the safe area's top";
}

}  // namespace
}  // namespace uitest
