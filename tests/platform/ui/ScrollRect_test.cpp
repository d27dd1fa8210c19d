#include <cmath>

#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiTestSupport.h"

namespace {

using namespace uitest;
using engine::Vector2;
namespace ui = engine::ui;

// A 600 x 800 viewport at the screen's centre holding a 600 x 3000 list, top edges together.
class ScrollRectTest : public UiTest {
protected:
    ui::EventSystem& events = MakeEventSystem();
    ui::Canvas& canvas = MakeCanvas();
    ui::Image& view = MakeImage(canvas.gameObject(), "Viewport", Centred({0, 0}, {600, 800}));
    ui::RectTransform& content = MakeRect(view.gameObject(), "Content", Centred({0, -1100}, {600, 3000}));
    ui::ScrollRect* scroll = nullptr;
    int clicks = 0;

    ScrollRectTest() {
        view.gameObject().AddComponent<ui::Mask>();
        scroll = view.gameObject().AddComponent<ui::ScrollRect>();
        scroll->SetContent(&content);
        MakeButton(content.gameObject(), "Row", Centred({0, 1400}, {500, 150}), &clicks);
        world.Step();
    }
    float Y() const { return content.anchoredPosition().y; }
    // A finger pressed at `from`, moved in `steps` frames to `to`, then lifted there.
    void Swipe(Vector2 from, Vector2 to, int steps) {
        input.Press(world.Frame() + 1, from);
        world.Step();
        for (int i = 1; i <= steps; ++i) {
            input.Move(world.Frame() + 1,
                       from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            world.Step();
        }
        input.Release(world.Frame() + 1);
        world.Step();
    }
};

TEST_F(ScrollRectTest, TheContentFollowsTheFingerAndADragOnAButtonDoesNotClickIt) {
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f) << "at the top";
    input.Press(world.Frame() + 1, {540, 1200});  // on the row
    world.Step();
    input.Move(world.Frame() + 1, {540, 1230});  // past the drag threshold: the drag begins here
    world.Step();
    const float start = Y();
    input.Move(world.Frame() + 1, {540, 1530});
    world.Step();
    EXPECT_NEAR(Y() - start, 300.0f, 0.5f);
    EXPECT_TRUE(scroll->dragging());
    input.Release(world.Frame() + 1);
    world.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollRectTest, AFlingGlidesOnSlowsDownAndStops) {
    Swipe({540, 700}, {540, 1300}, 6);  // 100 px a frame, upwards
    const float released = Y();
    ASSERT_GT(scroll->velocity().y, 1000.0f) << "the finger's speed carries on";
    world.StepFrames(10);
    const float glided = Y() - released;
    EXPECT_GT(glided, 50.0f);
    const float speedAfter = scroll->velocity().y;
    world.StepFrames(10);
    EXPECT_LT(scroll->velocity().y, speedAfter) << "slowing down";
    world.StepFrames(600);
    EXPECT_EQ(scroll->velocity().y, 0.0f) << "at rest in the end";
    const float rest = Y();
    world.StepFrames(5);
    EXPECT_EQ(Y(), rest);
    EXPECT_GE(scroll->normalizedPosition().y, -1e-4f);
    EXPECT_LE(scroll->normalizedPosition().y, 1.0f + 1e-4f);
}

TEST_F(ScrollRectTest, PulledPastTheTopItStretchesLessThanTheFingerAndSpringsBack) {
    const float top = Y();
    input.Press(world.Frame() + 1, {540, 1200});
    world.Step();
    input.Move(world.Frame() + 1, {540, 1180});
    world.Step();
    input.Move(world.Frame() + 1, {540, 880});  // 300 px down, past the top
    world.Step();
    const float pulled = top - Y();
    EXPECT_GT(pulled, 20.0f);
    EXPECT_LT(pulled, 250.0f) << "the rubber band gives less than the finger moved";
    EXPECT_GT(scroll->normalizedPosition().y, 1.0f);
    input.Release(world.Frame() + 1);
    world.Step();
    world.StepFrames(120);
    EXPECT_NEAR(Y(), top, 0.5f) << "back at the top";
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-3f);
}

TEST_F(ScrollRectTest, AFlingPastTheBottomComesToRestAtTheBottom) {
    for (int i = 0; i < 4; ++i) Swipe({540, 600}, {540, 1340}, 3);
    world.StepFrames(600);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(Y(), -1100.0f + 2200.0f, 0.5f) << "the list's bottom on the viewport's";
}

TEST_F(ScrollRectTest, SettingTheNormalisedPositionMovesAndTellsOnce) {
    int told = 0;
    float last = -1;
    scroll->onValueChanged.Add([&](Vector2 p) {
        ++told;
        last = p.y;
    });
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(Y(), -1100.0f + 1100.0f, 0.01f);
    EXPECT_EQ(told, 1);
    EXPECT_NEAR(last, 0.5f, 1e-4f);
    world.StepFrames(3);
    EXPECT_EQ(told, 1) << "nothing moved since";
    scroll->SetNormalizedPosition({0, 7.0f});
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f) << "clamped";
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewRestsAtTheTop) {
    content.SetSizeDelta({600, 300});
    content.SetAnchoredPosition({0, -100});
    world.StepFrames(120);
    EXPECT_NEAR(Y(), 250.0f, 0.5f) << "its top on the viewport's top";
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
}

}  // namespace
