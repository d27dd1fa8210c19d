#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Canvas.h"

namespace uitest {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

void ExpectRect(const Rect& actual, const Rect& expected, const char* label) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class RectTransformTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();
    // 400 x 200 in the middle of a 1080 x 1920 screen: x 340..740, y 860..1060.
    ui::RectTransform& parent = MakeRect(canvas.gameObject(), "Parent", Centred({0, 0}, {400, 200}));
};

TEST_F(RectTransformTest, AnchorsPivotsAndStretchPlaceTheChildInsideItsParent) {
    struct Case {
        const char* label;
        Placement placement;
        Rect screen;
    };
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {490, 935, 100, 50}},
        {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}}, {350, 880, 50, 30}},
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {50, 30}}, {680, 1010, 50, 30}},
        {"stretch with insets", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {350, 880, 380, 160}},
        {"top band", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}}, {340, 1020, 400, 40}},
        {"left pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {100, 50}}, {540, 935, 100, 50}},
        {"fractional anchors",
         {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {440, 910, 200, 100}},
    };
    for (const Case& c : cases) {
        ui::RectTransform& child = MakeRect(parent.gameObject(), c.label, c.placement);
        ExpectRect(child.ScreenRect(), c.screen, c.label);
        const Rect local = child.rect();
        ExpectRect(local,
                   {-c.placement.pivot.x * c.screen.width, -c.placement.pivot.y * c.screen.height,
                    c.screen.width, c.screen.height},
                   c.label);
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentWhenItIsResized) {
    ui::RectTransform& band =
        MakeRect(parent.gameObject(), "Band", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}});
    parent.SetSizeDelta({600, 300});
    // The parent now spans x 240..840, y 810..1110.
    ExpectRect(band.ScreenRect(), {240, 1070, 600, 40}, "after resize");
    EXPECT_NEAR(band.transform().Position().y, 1110.0f, 1e-3f);
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
    ui::RectTransform& child = MakeRect(parent.gameObject(), "Child", Stretch());
    child.SetOffsetMin({10, 20});
    child.SetOffsetMax({-30, -40});
    ExpectRect(child.ScreenRect(), {350, 880, 360, 140}, "offsets");
    EXPECT_EQ(child.offsetMin(), Vector2(10, 20));
    EXPECT_EQ(child.offsetMax(), Vector2(-30, -40));
    EXPECT_EQ(child.sizeDelta(), Vector2(-40, -60));
}

TEST_F(RectTransformTest, WorldCornersRunBottomLeftTopLeftTopRightBottomRight) {
    const auto c = parent.WorldCorners();
    EXPECT_EQ(c[0], Vector3(340, 860, 0));
    EXPECT_EQ(c[1], Vector3(340, 1060, 0));
    EXPECT_EQ(c[2], Vector3(740, 1060, 0));
    EXPECT_EQ(c[3], Vector3(740, 860, 0));
}

TEST_F(RectTransformTest, TheTransformPositionIsThePivotInScreenPixels) {
    ui::RectTransform& child =
        MakeRect(parent.gameObject(), "Child", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}});
    EXPECT_EQ(child.transform().Position(), Vector3(350, 880, 0));
    EXPECT_EQ(child.ScreenPivot(), Vector2(350, 880));
}

TEST_F(RectTransformTest, AMoveThroughTheTransformIsTakenIntoTheAnchoredPosition) {
    ui::RectTransform& child = MakeRect(parent.gameObject(), "Child", Centred({0, 0}, {100, 50}));
    child.transform().SetPosition({600, 1000, 0});
    EXPECT_EQ(child.anchoredPosition(), Vector2(60, 40));
    ExpectRect(child.ScreenRect(), {550, 975, 100, 50}, "moved");
    // And a later resize of the parent keeps the adopted offset from the anchors.
    parent.SetSizeDelta({800, 200});
    EXPECT_EQ(child.anchoredPosition(), Vector2(60, 40));
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPlaceOrTheAnchoredPositionAsAsked) {
    ui::RectTransform& other =
        MakeRect(canvas.gameObject(), "Other", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}});
    ui::RectTransform& child = MakeRect(parent.gameObject(), "Child", Centred({0, 0}, {100, 50}));
    const Rect before = child.ScreenRect();

    child.transform().SetParent(&other.transform(), true);
    ExpectRect(child.ScreenRect(), before, "world position stays");
    EXPECT_EQ(child.anchoredPosition(), Vector2(440, 860));

    child.transform().SetParent(&parent.transform(), false);
    EXPECT_EQ(child.anchoredPosition(), Vector2(440, 860));
    ExpectRect(child.ScreenRect(), {930, 1795, 100, 50}, "local position stays");
}

TEST_F(RectTransformTest, ScaleOnTheTransformScalesAroundThePivot) {
    ui::RectTransform& child = MakeRect(parent.gameObject(), "Child", Centred({0, 0}, {100, 50}));
    child.transform().SetLocalScale({2, 2, 1});
    ExpectRect(child.ScreenRect(), {440, 910, 200, 100}, "scaled");
    EXPECT_TRUE(child.ContainsScreenPoint({445, 915}));

    child.transform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(child.ContainsScreenPoint({540, 960}));
    Vector2 local;
    EXPECT_FALSE(child.ScreenPointToLocalPoint({540, 960}, local));
}

TEST_F(RectTransformTest, ScreenPointsMapIntoLocalSpaceRelativeToThePivot) {
    Vector2 local;
    ASSERT_TRUE(parent.ScreenPointToLocalPoint({340, 860}, local));
    EXPECT_NEAR(local.x, -200.0f, 1e-3f);
    EXPECT_NEAR(local.y, -100.0f, 1e-3f);
    EXPECT_TRUE(parent.ContainsScreenPoint({340, 860}));
    EXPECT_FALSE(parent.ContainsScreenPoint({740, 960}));  // the far edge belongs to the neighbour
    EXPECT_FALSE(parent.ContainsScreenPoint({339.5f, 960}));
}

TEST_F(RectTransformTest, InsetFromAnEdgeAnchorsToThatEdge) {
    ui::RectTransform& child = MakeRect(parent.gameObject(), "Child", Centred({0, 0}, {100, 50}));
    child.SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Top, 15, 60);
    child.SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Left, 5, 120);
    ExpectRect(child.ScreenRect(), {345, 985, 120, 60}, "inset");

    ui::RectTransform& stretched = MakeRect(parent.gameObject(), "Stretched", Stretch());
    stretched.SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(stretched.rect().width, 100.0f);
    EXPECT_EQ(stretched.sizeDelta().x, -300.0f);
}

TEST_F(RectTransformTest, FieldsAreReadFromTemplates) {
    engine::GameObject* root = FromJson(R"({"name": "Root", "components": [{"type": "engine::ui::Canvas"}],
        "children": [{"name": "Bar", "components": [{"type": "engine::ui::RectTransform",
            "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -10],
            "sizeDelta": [-40, 80]}]}]})");
    ASSERT_NE(root, nullptr);
    const ui::RectTransform* bar =
        root->transform().Find("Bar")->gameObject().GetComponent<ui::RectTransform>();
    ASSERT_NE(bar, nullptr);
    ExpectRect(bar->ScreenRect(), {20, 1830, 1040, 80}, "from content");
}

TEST_F(RectTransformTest, AnUnknownFieldIsAContentErrorNamingTheFileAndPlace) {
    engine::LogCapture capture;
    engine::GameObject* root = FromJson(
        R"({"name": "Root", "components": [{"type": "engine::ui::RectTransform", "anchor": [0, 0]}]})",
        "bad.json");
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "bad.json"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "anchor"));
}

}  // namespace
}  // namespace uitest
