#include "fx/anim/ClickPunchSelf.h"

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace animtest {
namespace {

using engine::Vector3;

// A button in the middle of the screen that grows to 1.5 times its size over 0.5 s while held.
constexpr const char* kButton = R"({"name": "Canvas",
  "components": [{"type": "engine::ui::Canvas", "referenceResolution": [1080, 1920]}, {"type": "engine::ui::EventSystem"}],
  "children": [{"name": "Play", "components": [
    {"type": "engine::ui::RectTransform", "sizeDelta": [300, 300]},
    {"type": "engine::ui::Image", "color": "#3CB371"},
    {"type": "engine::ui::Button"},
    {"type": "ClickPunchSelf", "auto": true, "punchValue": 1.5, "punchTime": 0.5}]}]})";

class ClickPunchSelfTest : public AnimTest {
protected:
    void SetUp() override {
        engine::GameObject* canvas = Spawn(kButton);
        ASSERT_NE(canvas, nullptr);
        play = &canvas->transform().Find("Play")->gameObject();
        punch = play->GetComponent<ClickPunchSelf>();
        ASSERT_NE(punch, nullptr);
        world.Step();
    }
    std::int64_t Next() const { return engine::Time::frameCount() + 1; }
    float ScaleX() const { return play->transform().LocalScale().x; }

    const engine::Vector2 centre{540, 960};
    engine::GameObject* play = nullptr;
    ClickPunchSelf* punch = nullptr;
};

TEST_F(ClickPunchSelfTest, WaitsForAPressWhateverAutoSays) {
    EXPECT_TRUE(punch->auto_);
    world.StepFrames(30);
    EXPECT_FALSE(Registered(punch));
    EXPECT_EQ(ScaleX(), 1);
}

TEST_F(ClickPunchSelfTest, AHoldLongerThanPunchTimeKeepsThePeakAndTheReleaseShrinksItBackAndStops) {
    input.Press(Next(), centre);
    world.StepFrames(60);
    EXPECT_TRUE(Registered(punch));
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);

    input.Release(Next());
    world.StepFrames(60);
    EXPECT_EQ(play->transform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(Registered(punch));
}

TEST_F(ClickPunchSelfTest, AReleaseMidwayShrinksBackFromWhereItGot) {
    input.Press(Next(), centre);
    world.StepFrames(16);  // about a quarter of a second held: half way up
    const float reached = ScaleX();
    EXPECT_NEAR(reached, 1.25f, 0.03f);

    input.Release(Next());
    world.Step();  // the dispatcher may run before the release reaches the button
    float last = ScaleX();
    EXPECT_LE(last, reached + 0.02f);
    int frames = 0;
    while (Registered(punch) && frames < 120) {
        world.Step();
        ++frames;
        EXPECT_LE(ScaleX(), last + 1e-6f) << "frame " << frames;
        last = ScaleX();
    }
    EXPECT_FALSE(Registered(punch));
    EXPECT_EQ(ScaleX(), 1);
    // It shrinks back over about as long as it was held, not over the whole punch time.
    EXPECT_NEAR(frames, 16, 3);
}

}  // namespace
}  // namespace animtest
