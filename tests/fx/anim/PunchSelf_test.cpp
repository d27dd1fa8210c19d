/*
 * Checks a pulse that scales an object up to a multiple of its rest scale and back, over and over.
 * Each test spawns the component from JSON, steps frames of 1/60 s and reads the local scale. They
 * cover the shape and period of the pulse, switching it on and off, a length of zero, and copying
 * an object in mid-pulse.
 */
#include "fx/anim/PunchSelf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/core/Transform.h"

namespace animtest {
namespace {

using engine::Vector3;

class PunchSelfTest : public AnimTest {};

TEST_F(PunchSelfTest, PulsesToPunchValueTimesItsScaleAndBackOverTwicePunchTime) {
    engine::GameObject* go = Spawn(R"({"name": "Icon", "scale": [1, 2, 0.5],
        "components": [{"type": "PunchSelf", "auto": true, "punchValue": 2, "punchTime": 1}]})");
    ASSERT_NE(go, nullptr);
    const Vector3 origin(1, 2, 0.5f);
    // How far into the punch each frame is, judged on all three axes.
    std::vector<float> share;
    for (int frame = 1; frame <= 400; ++frame) {
        world.Step();
        const Vector3 s = go->transform().LocalScale();
        // Takes the growth on x and expects the same proportion on y and z, so an uneven scale
        // keeps its shape.
        ExpectNear(s, origin + origin * ((s.x - origin.x) / origin.x), 1e-5f);
        // With a rest x of 1 and a punch value of 2, x minus 1 is the share directly: 0 at rest, 1
        // at the peak.
        share.push_back(s.x - 1);
    }
    // Index 29 is frame 30, half a second in. The peak follows at frame 60, the way back is half
    // done at 90 and rest comes at 120. The wider tolerance after the peak allows for the frames
    // spent turning.
    EXPECT_NEAR(share[29], 0.5f, 0.02f);
    EXPECT_NEAR(share[59], 1, 0.02f);
    EXPECT_NEAR(share[89], 0.5f, 0.04f);
    EXPECT_NEAR(share[119], 0, 0.04f);
    for (const float v : share) {
        EXPECT_GE(v, -1e-5f);
        EXPECT_LE(v, 1 + 1e-5f);
    }
    // It keeps repeating: peaks at the punch value and troughs at the rest scale about every 2 s
    // (the time runs a frame past each end before it turns, so a turn may add two frames).
    std::vector<int> peaks, troughs;
    for (std::size_t i = 1; i + 1 < share.size(); ++i) {
        // Not strict on the left but strict on the right, so a run of equal values counts once, at
        // its last frame.
        if (share[i] >= share[i - 1] && share[i] > share[i + 1]) peaks.push_back(static_cast<int>(i));
        if (share[i] <= share[i - 1] && share[i] < share[i + 1]) troughs.push_back(static_cast<int>(i));
    }
    ASSERT_EQ(peaks.size(), 3u);
    ASSERT_EQ(troughs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(share[static_cast<std::size_t>(peaks[i])], 1, 1e-5f);
        EXPECT_NEAR(share[static_cast<std::size_t>(troughs[i])], 0, 1e-5f);
        if (i > 0) {
            // Twice the punch time is 120 frames, and the two turns in between may add two each,
            // which gives 124.
            EXPECT_GE(peaks[i] - peaks[i - 1], 120);
            EXPECT_LE(peaks[i] - peaks[i - 1], 124);
        }
    }
}

TEST_F(PunchSelfTest, StaysStillUnlessAutoIsSetAndStopsWhenDisabled) {
    engine::GameObject* still = Spawn(R"({"name": "Still",
        "components": [{"type": "PunchSelf", "punchValue": 3, "punchTime": 1}]})");
    engine::GameObject* moving = Spawn(R"({"name": "Moving",
        "components": [{"type": "PunchSelf", "auto": true, "punchValue": 3, "punchTime": 1}]})");
    auto* punch = moving->GetComponent<PunchSelf>();
    EXPECT_FALSE(Registered(still->GetComponent<PunchSelf>()));
    EXPECT_TRUE(Registered(punch));

    world.StepFrames(30);
    EXPECT_EQ(still->transform().LocalScale(), Vector3(1, 1, 1));
    const Vector3 reached = moving->transform().LocalScale();
    EXPECT_GT(reached.x, 1.5f);

    punch->SetEnabled(false);
    EXPECT_FALSE(Registered(punch));
    world.StepFrames(30);
    // Unlike MoveSelf, disabling leaves the object at the scale it had reached.
    EXPECT_EQ(moving->transform().LocalScale(), reached);

    punch->SetEnabled(true);
    world.StepFrames(5);
    // Growth goes on from the held scale; a pulse begun again from scale 1 would still be below it
    // after five frames.
    EXPECT_GT(moving->transform().LocalScale().x, reached.x);
}

TEST_F(PunchSelfTest, AZeroLengthPulseRestsAtItsScaleInsteadOfBreakingIt) {
    engine::GameObject* go = Spawn(R"({"name": "Flat", "scale": [2, 2, 2],
        "components": [{"type": "PunchSelf", "auto": true, "punchValue": 1.5, "punchTime": 0}]})");
    world.StepFrames(10);
    const Vector3 scale = go->transform().LocalScale();
    // Dividing by a zero length could give infinity or NaN, so this is checked apart from the
    // exact scale.
    EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z));
    EXPECT_EQ(scale, Vector3(2, 2, 2));
}

TEST_F(PunchSelfTest, ACopyPulsesAroundItsOwnScale) {
    engine::GameObject* first = Spawn(R"({"name": "Icon", "scale": [2, 2, 2],
        "components": [{"type": "PunchSelf", "auto": true, "punchValue": 1.5, "punchTime": 1}]})");
    world.StepFrames(30);
    // Copied mid-pulse: the copy's own scale then is its rest scale, and its pulse starts afresh.
    engine::GameObject* copy = engine::Instantiate(*first);
    // Read before the next step, while it is still the scale copied from the original, about 2.5
    // halfway up. The copy should then peak near 3.75, not at the original's 3.
    const Vector3 copyOrigin = copy->transform().LocalScale();
    const auto* punch = copy->GetComponent<PunchSelf>();
    EXPECT_EQ(punch->originScale, copyOrigin);
    EXPECT_EQ(punch->time, 0);
    world.StepFrames(60);
    ExpectNear(copy->transform().LocalScale(), copyOrigin * 1.5f, 0.05f);
}

}  // namespace
}  // namespace animtest
