#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Rect;
namespace ui = engine::ui;

// A panel stretched over the canvas with a row in it that its content sizes: two fixed boxes and a
// label, laid out left to right. Layout runs only through the frame loop here, so a change the
// interface did not notice shows as a layout that a full pass would place differently.
class DirtyLayout : public UiTest {
public:
    // The changes below reach in from outside the fixture.
    using UiTest::MakeImage;
    using UiTest::world;

    DirtyLayout() {
        group.SetChildControlWidth(true);
        group.SetChildControlHeight(false);
        group.SetChildForceExpandWidth(false);
        group.SetChildForceExpandHeight(false);
        group.SetSpacing(10);
        fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
        label.SetText("Level 1");
        label.SetFontSize(40);
        wide.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
        world.StepFrames(3);
    }

    ui::Canvas& canvas = MakeCanvas();
    ui::RectTransform& panel = MakeRect(canvas.gameObject(), "Panel", Stretch());
    ui::RectTransform& row = MakeRect(panel.gameObject(), "Row", Centred({0, 300}, {10, 80}));
    ui::HorizontalLayoutGroup& group = *row.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    ui::ContentSizeFitter& fitter = *row.gameObject().AddComponent<ui::ContentSizeFitter>();
    ui::Image& first = MakeImage(row.gameObject(), "First", Centred({0, 0}, {120, 80}));
    ui::Image& second = MakeImage(row.gameObject(), "Second", Centred({0, 0}, {60, 80}));
    ui::Text& label =
        *MakeRect(row.gameObject(), "Label", Centred({0, 0}, {10, 80})).gameObject().AddComponent<ui::Text>();
    // A stretched strip whose expanding children share the panel's width.
    ui::RectTransform& wide =
        MakeRect(panel.gameObject(), "Wide", Placement{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}});
    ui::RectTransform& cell = MakeRect(wide.gameObject(), "Cell", Centred({0, 0}, {10, 10}));

    std::vector<Rect> Snapshot() const {
        std::vector<Rect> rects;
        for (const ui::RectTransform* r :
             {&row, &first.rectTransform(), &second.rectTransform(), &label.rectTransform(), &cell})
            rects.push_back(r->ScreenRect());
        return rects;
    }
    ui::InterfaceState& state() { return ui::InterfaceState::Current(); }
};

struct Change {
    const char* name;
    std::function<void(DirtyLayout&)> apply;
};

class DirtyLayoutChange : public DirtyLayout, public ::testing::WithParamInterface<Change> {};

TEST_P(DirtyLayoutChange, TheFrameLoopLaysOutAgainAsAFullPassWould) {
    const std::vector<Rect> before = Snapshot();
    GetParam().apply(*this);
    world.StepFrames(3);
    const std::vector<Rect> after = Snapshot();
    EXPECT_NE(after, before) << "the change moves or resizes something";
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Snapshot(), after) << "the frame loop left a stale layout";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DirtyLayoutChange,
    ::testing::Values(
        Change{"Text", [](DirtyLayout& t) { t.label.SetText("Level 1 of many, many more"); }},
        Change{"FontSize", [](DirtyLayout& t) { t.label.SetFontSize(80); }},
        // The row controls its children's widths (an image without a sprite asks for none), not
        // their heights.
        Change{"ChildSize",
               [](DirtyLayout& t) {
                   t.first.rectTransform().SetSizeDelta({300, 150});
               }},
        Change{"Deactivated", [](DirtyLayout& t) { t.second.gameObject().SetActive(false); }},
        Change{"Reactivated",
               [](DirtyLayout& t) {
                   t.second.gameObject().SetActive(false);
                   t.world.StepFrames(3);
                   t.label.SetText("Level 2 of 3");
                   t.world.StepFrames(3);
                   t.second.gameObject().SetActive(true);
               }},
        Change{"LabelDisabled", [](DirtyLayout& t) { t.label.SetEnabled(false); }},
        Change{"ChildAdded",
               [](DirtyLayout& t) {
                   t.MakeImage(t.row.gameObject(), "Third", Centred({0, 0}, {90, 80}));
               }},
        Change{"ChildMovedAway", [](DirtyLayout& t) { t.first.transform().SetParent(&t.panel.transform()); }},
        Change{"SiblingOrder", [](DirtyLayout& t) { t.second.transform().SetAsFirstSibling(); }},
        Change{"Spacing", [](DirtyLayout& t) { t.group.SetSpacing(40); }},
        Change{"Anchor",
               [](DirtyLayout& t) {
                   t.wide.SetAnchorMax({0.5f, 0});
               }},
        Change{"ScreenSize", [](DirtyLayout& /*t*/) { engine::Screen::SetSize(1920, 1080); }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(DirtyLayout, UnchangedFramesLayOutNothingAndAChangeLaysOutOnce) {
    const std::uint64_t settled = state().rebuilds;
    world.StepFrames(30);
    EXPECT_EQ(state().rebuilds, settled);

    label.SetText("Level 2");
    world.StepFrames(30);
    const std::uint64_t afterChange = state().rebuilds - settled;
    // One pass for the change, and one more that finds the layout settled.
    EXPECT_GE(afterChange, 1u);
    EXPECT_LE(afterChange, 2u);

    // Setting the same text again is no change.
    label.SetText("Level 2");
    const std::uint64_t again = state().rebuilds;
    world.StepFrames(10);
    EXPECT_EQ(state().rebuilds, again);
}

TEST_F(DirtyLayout, AHeldPointerIsHitTestedWhenItMovesOrTheInterfaceChangesUnderIt) {
    MakeEventSystem();
    ui::Button& button = MakeButton(panel.gameObject(), "Button", Centred({0, -400}, {300, 200}));
    button.gameObject().SetActive(false);
    const engine::Vector2 point = CentreOf(*button.gameObject().GetComponent<ui::RectTransform>());
    input.Press(world.Frame() + 1, point);
    world.StepFrames(3);
    ui::EventSystem* events = ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->pointer().pointerEnter.Get(), nullptr);

    const std::uint64_t held = state().raycasts;
    world.StepFrames(20);
    EXPECT_EQ(state().raycasts, held) << "a still pointer over a still interface is not hit again";

    // The button shows up under the finger: the pointer is over it without moving.
    button.gameObject().SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(events->pointer().pointerEnter.Get(), &button.gameObject());
    EXPECT_EQ(button.currentSelectionState(), ui::Selectable::SelectionState::Highlighted);

    const std::uint64_t over = state().raycasts;
    input.Move(world.Frame() + 1, point + engine::Vector2(400, 0));
    world.StepFrames(2);
    EXPECT_GT(state().raycasts, over);
    EXPECT_EQ(events->pointer().pointerEnter.Get(), nullptr);
}

TEST_F(DirtyLayout, AControlFollowsItsCanvasGroupWithoutAnyPointerEvent) {
    auto* group2 = panel.gameObject().AddComponent<ui::CanvasGroup>();
    ui::Button& button = MakeButton(panel.gameObject(), "Button", Centred({0, -400}, {300, 200}));
    world.StepFrames(2);
    const ui::Graphic* graphic = button.targetGraphic();
    ASSERT_NE(graphic, nullptr);
    const engine::Color normal = graphic->tint();

    group2->SetInteractable(false);
    world.StepFrames(1);
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_EQ(button.currentSelectionState(), ui::Selectable::SelectionState::Disabled);
    EXPECT_NE(graphic->tint(), normal);

    group2->SetInteractable(true);
    world.StepFrames(1);
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_EQ(graphic->tint(), normal);
}

}  // namespace
}  // namespace uitest
