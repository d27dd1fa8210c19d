/*
 * Pins down how UnClickPunchSelf pulses an object's scale. The fixture spawns buttons described in
 * JSON, steps the world frame by frame and compares growth relative to each object's own base
 * scale. The instances share a static clock and a static count, so the cases check that several of
 * them stay in phase, that the clock runs no faster with three of them, and that the count follows
 * enabling, disabling and destruction. A press takes an instance out of the pulse and a release
 * puts it back.
 */
#include "fx/anim/UnClickPunchSelf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/core/Transform.h"
#include "platform/ui/PointerEventData.h"

namespace animtest {
namespace {

using engine::Vector3;

class UnClickPunchSelfTest : public AnimTest {
protected:
    // A button of uniform scale `scale` pulsing to twice its size over 0.5 s.
    UnClickPunchSelf* Make(float scale, bool interactable = true) {
        const std::string s = std::to_string(scale);
        engine::GameObject* go =
            Spawn(R"({"name": "Upgrade", "scale": [)" + s + "," + s + "," + s +
                  R"(], "components": [{"type": "engine::ui::Button", "interactable": )" +
                  (interactable ? "true" : "false") +
                  R"(}, {"type": "UnClickPunchSelf", "auto": true, "punchValue": 2, "punchTime": 0.5}]})");
        // EXPECT, since ASSERT can only be used in a function returning void; a failed spawn gives
        // the caller null.
        EXPECT_NE(go, nullptr);
        return go != nullptr ? go->GetComponent<UnClickPunchSelf>() : nullptr;
    }
    static float Grown(const UnClickPunchSelf& p) { return p.transform().LocalScale().x / p.originScale.x; }

    engine::ui::PointerEventData pointer;
};

TEST_F(UnClickPunchSelfTest, InstancesPulseInStepAndTogetherRunAtRealSpeed) {
    std::vector<UnClickPunchSelf*> all{Make(1), Make(2), Make(3)};
    EXPECT_EQ(UnClickPunchSelf::useInstanceCount, 3);
    for (int frame = 1; frame <= 60; ++frame) {
        world.Step();
        // Growth of 1 over 30 frames is about 0.033 a frame, so 0.04 forgives one frame of lag and
        // no more.
        for (const UnClickPunchSelf* p : all)
            EXPECT_NEAR(Grown(*p), Grown(*all[0]), 0.04f) << "frame " << frame;
        // 15 frames are 0.25 s; a clock advanced once per instance would stand at 0.75 here.
        if (frame == 15) {
            EXPECT_NEAR(UnClickPunchSelf::time, 0.25f, 0.02f);
        }
        if (frame == 30) {
            for (const UnClickPunchSelf* p : all) EXPECT_NEAR(Grown(*p), 2, 0.04f);
        }
    }
    // One whole ping-pong in 2 x 0.5 s.
    for (const UnClickPunchSelf* p : all) EXPECT_NEAR(Grown(*p), 1, 0.04f);
}

TEST_F(UnClickPunchSelfTest, ANonInteractableButtonKeepsItsScaleWhileTheOthersPulse) {
    UnClickPunchSelf* live = Make(1);
    UnClickPunchSelf* greyed = Make(1, false);
    world.StepFrames(20);
    EXPECT_GT(Grown(*live), 1.3f);
    EXPECT_EQ(greyed->transform().LocalScale(), Vector3(1, 1, 1));

    greyed->selfButton.Get()->SetInteractable(true);
    world.Step();
    EXPECT_NEAR(Grown(*greyed), Grown(*live), 0.04f);
}

TEST_F(UnClickPunchSelfTest, APressRestoresItsScaleAndPausesItUntilTheRelease) {
    UnClickPunchSelf* p = Make(2);
    world.StepFrames(12);
    ASSERT_GT(Grown(*p), 1.2f);

    p->OnPointerDown(pointer);
    EXPECT_EQ(p->transform().LocalScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(Registered(p));
    world.StepFrames(10);
    EXPECT_EQ(p->transform().LocalScale(), Vector3(2, 2, 2));

    p->OnPointerUp(pointer);
    EXPECT_TRUE(Registered(p));
    world.Step();
    // A pulse restarted from zero would be at about 1.03 after one frame, so this fails if the
    // release resets the phase.
    EXPECT_GT(Grown(*p), 1.2f);
}

TEST_F(UnClickPunchSelfTest, TheInstanceCountFollowsEnabledInstances) {
    UnClickPunchSelf* a = Make(1);
    UnClickPunchSelf* b = Make(1);
    EXPECT_EQ(UnClickPunchSelf::useInstanceCount, 2);
    a->SetEnabled(false);
    EXPECT_EQ(UnClickPunchSelf::useInstanceCount, 1);
    EXPECT_FALSE(Registered(a));
    engine::Destroy(&b->gameObject());
    // The count is read after a step, so that the destruction has been carried out.
    world.Step();
    EXPECT_EQ(UnClickPunchSelf::useInstanceCount, 0);
    a->SetEnabled(true);
    EXPECT_EQ(UnClickPunchSelf::useInstanceCount, 1);
}

TEST_F(UnClickPunchSelfTest, WithoutAButtonItStillPulses) {
    engine::GameObject* go = Spawn(R"({"name": "Icon",
        "components": [{"type": "UnClickPunchSelf", "auto": true, "punchValue": 2, "punchTime": 0.5}]})");
    const auto* p = go->GetComponent<UnClickPunchSelf>();
    EXPECT_EQ(p->selfButton.Get(), nullptr);
    world.StepFrames(15);
    EXPECT_NEAR(Grown(*p), 1.5f, 0.04f);
}

}  // namespace
}  // namespace animtest
