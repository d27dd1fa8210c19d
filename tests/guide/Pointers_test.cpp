/*
 * Checks two pointers that guide the player. The arrow stands a fixed radius out from the bus
 * towards its target and grows or shrinks as the target is set or cleared; the hand sits where the
 * press is, but shows only on one screen shape. Both run in a world stepped by hand. Init gives
 * the arrow the bus before a test sets a target.
 */
#include <gtest/gtest.h>

#include "guide/AdHand.h"
#include "guide/Arrow.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using MOLVE::UIFramework::AdHand;
using MOLVE::UIFramework::Arrow;

namespace {

class ArrowTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = engine::GameObject::Create("Bus");
        bus->transform().SetPosition({1, 0, 2});
        crowd = engine::GameObject::Create("Crowd");
        crowd->transform().SetPosition({1, 0, 12});
        engine::GameObject* root = engine::GameObject::Create("Arrow2D");
        render = engine::GameObject::Create("Render", &root->transform());
        // Scale 0 gives the growth a known start.
        render->transform().SetLocalScale(engine::Vector3(0));
        arrow = root->AddComponent<Arrow>();
        arrow->radius = 3;
        arrow->Init(&bus->transform());
    }
    float Scale() const { return render->transform().LocalScale().x; }

    engine::World world;
    engine::GameObject* bus = nullptr;
    engine::GameObject* crowd = nullptr;
    engine::GameObject* render = nullptr;
    Arrow* arrow = nullptr;
};

TEST_F(ArrowTest, StandsOnTheBusPointingAtTheTargetItsRadiusOut) {
    arrow->SetTarget(&crowd->transform());
    // The test never assigns render: the arrow has found the child object itself.
    EXPECT_EQ(arrow->render.Get(), &render->transform());
    // From the bus at z = 2 towards the crowd at z = 12, a radius of 3 ends at z = 5.
    const engine::Vector3 at = render->transform().Position();
    EXPECT_NEAR(at.x, 1, 1e-4);
    EXPECT_NEAR(at.z, 5, 1e-4);
    // The bus turns off to the right: the arrow turns with it to keep pointing at the crowd.
    bus->transform().SetPosition({-3, 0, 12});
    crowd->transform().SetPosition({1, 0, 12});
    // Called directly, so the new place can be checked without stepping a frame.
    arrow->UpdateArrow();
    // The crowd is now 4 to the side along x, so the arrow stands at -3 + 3 = 0.
    EXPECT_NEAR(render->transform().Position().x, 0, 1e-4);
    EXPECT_NEAR(render->transform().Position().z, 12, 1e-4);
    world.StepFrames(40);
    EXPECT_NEAR(Scale(), 1, 1e-4) << "grown in within half a second";
}

TEST_F(ArrowTest, ASecondTargetBeforeTheShrinkEndsGrowsFromTheScaleReached) {
    arrow->SetTarget(&crowd->transform());
    world.StepFrames(40);
    arrow->ClearTarget();
    // The target goes at once, although the shrinking still takes frames.
    EXPECT_EQ(arrow->target.Get(), nullptr);
    // Twelve frames should land partway through the shrink; the assertion below confirms that the
    // scale has left 1.
    world.StepFrames(12);
    const float reached = Scale();
    ASSERT_LT(reached, 1.0f);
    arrow->SetTarget(&crowd->transform());
    world.Step();
    // In-back first dips below where it starts; it starts from the scale reached, not from 0 or 1.
    EXPECT_NEAR(Scale(), reached, 0.1f);
    world.StepFrames(40);
    EXPECT_NEAR(Scale(), 1, 1e-4);
}

struct HandCase {
    int width;
    int height;
    bool shown;
};

class AdHandShape : public ::testing::TestWithParam<HandCase> {};

TEST_P(AdHandShape, ShowsOnlyOnTheRecordingShape) {
    const HandCase c = GetParam();
    engine::World world;
    engine::Screen::SetSize(c.width, c.height);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* handObject = engine::GameObject::Create("Hand", &canvas->transform());
    auto* rect = handObject->AddComponent<engine::ui::RectTransform>();
    rect->SetSizeDelta({128, 128});
    auto* image = handObject->AddComponent<engine::ui::Image>();
    handObject->AddComponent<AdHand>();
    engine::ScriptedInput input;
    world.SetInputSource(&input);
    // Scheduled for the next frame, so it falls within the three frames stepped below.
    input.Press(world.Frame() + 1, {100, 200});
    world.StepFrames(3);
    EXPECT_EQ(handObject->ActiveSelf(), c.shown);
    if (c.shown) {
        EXPECT_FALSE(image->raycastTarget()) << "it never catches a tap";
        const engine::Rect r = rect->ScreenRect();
        // The centre of the 128-pixel image, not its corner, belongs on the press.
        EXPECT_NEAR(r.x + r.width / 2, 100, 1.0f);
        EXPECT_NEAR(r.y + r.height / 2, 200, 1.0f);
    }
    // The size is set through a static call, so it is put back for tests that run later.
    engine::Screen::SetSize(1080, 1920);
}

// The hand shows at 1000 by 1250, a ratio of 0.8. One pixel more in height gives 0.7994 and hides
// it, as do 0.75 and 0.5625.
INSTANTIATE_TEST_SUITE_P(Shapes, AdHandShape,
                         ::testing::Values(HandCase{1080, 1920, false}, HandCase{1000, 1250, true},
                                           HandCase{1000, 1251, false}, HandCase{1536, 2048, false}));

}  // namespace
