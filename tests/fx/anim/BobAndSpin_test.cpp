/*
 * Checks a pickup that bobs up and down and spins, with a phase taken from its depth. The tests
 * spawn pickups from JSON, step the world and compare the transform either with another pickup's
 * recorded motion or with a formula on the game clock. Angles are in degrees.
 */
#include "fx/anim/BobAndSpin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace animtest {
namespace {

using engine::Quaternion;
using engine::Vector3;

class BobAndSpinTest : public AnimTest {};

TEST_F(BobAndSpinTest, PickupsHalfAUnitApartInDepthAreOneSecondOutOfPhase) {
    engine::GameObject* near = Spawn(R"({"name": "Coin", "position": [0, 1, 0],
        "components": [{"type": "Korvane::Core::BobAndSpin"}]})");
    engine::GameObject* far = Spawn(R"({"name": "Coin", "position": [0, 1, 0.5],
        "components": [{"type": "Korvane::Core::BobAndSpin"}]})");
    // The far pickup runs a second ahead, so its first 30 frames are recorded here and the near
    // one is compared with them later.
    std::vector<float> farHeights;
    std::vector<Quaternion> farTurns;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        farHeights.push_back(far->transform().Position().y);
        farTurns.push_back(far->transform().Rotation());
    }
    // With the 30 recorded frames this makes 60, one second at 1/60 s, so the near pickup's frame
    // 61 lines up with the far one's frame 1.
    world.StepFrames(30);  // the near one is now a second behind where the far one was
    for (int i = 0; i < 30; ++i) {
        world.Step();
        EXPECT_NEAR(near->transform().Position().y, farHeights[static_cast<std::size_t>(i)], 1e-4f) << i;
        EXPECT_LT(engine::Quat::Angle(near->transform().Rotation(), farTurns[static_cast<std::size_t>(i)]),
                  0.05f)
            << i;
    }
}

TEST_F(BobAndSpinTest, BobsAroundItsStartAndSpinsAfterItsStartRotation) {
    engine::GameObject* go = Spawn(R"({"name": "Key", "position": [2, 1, 0.25], "rotation": [90, 0, 0],
        "components": [{"type": "Korvane::Core::BobAndSpin", "BobSpeed": 3, "BobHeight": 0.5, "SpinSpeed": 90}]})");
    const Quaternion start = engine::Quat::Euler(90, 0, 0);
    for (int i = 0; i < 3; ++i) {
        world.StepFrames(13);
        // Only z shifts the phase, by two seconds per unit: 0.25 adds 0.5 s, which at 90 degrees a
        // second is a head start of 45 degrees. The x of 2 and y of 1 play no part.
        const float t = engine::Time::time() + 0.25f * 2;
        ExpectNear(go->transform().Position(), Vector3(2, 1 + 0.5f * std::sin(t * 3), 0.25f), 1e-4f);
        // Multiplied on the left: the turn is about the pickup's own up, which the start tipped over.
        const Quaternion expected = start * engine::Quat::AngleAxis(t * 90, Vector3(0, 1, 0));
        EXPECT_LT(engine::Quat::Angle(go->transform().Rotation(), expected), 0.05f);
    }
}

TEST_F(BobAndSpinTest, EachMotionCanBeSwitchedOff) {
    engine::GameObject* still = Spawn(R"({"name": "Still", "position": [0, 1, 0], "rotation": [0, 45, 0],
        "components": [{"type": "Korvane::Core::BobAndSpin", "Bob": false, "Spin": false}]})");
    engine::GameObject* noOffset = Spawn(R"({"name": "Plain", "position": [0, 0, 7],
        "components": [{"type": "Korvane::Core::BobAndSpin", "UsePositionBasedOffset": false, "Spin": false}]})");
    world.StepFrames(20);
    ExpectNear(still->transform().Position(), Vector3(0, 1, 0), 1e-6f);
    EXPECT_LT(engine::Quat::Angle(still->transform().Rotation(), engine::Quat::Euler(0, 45, 0)), 0.01f);
    // With the offset on, z = 7 would shift the phase by 14 s. The 0.2 and 5 are the height and
    // speed used when the template gives none.
    EXPECT_NEAR(noOffset->transform().Position().y, 0.2f * std::sin(engine::Time::time() * 5), 1e-4f);
}

}  // namespace
}  // namespace animtest
