// The good bot's sense of room beside a hazard: how wide the bus is, and where the drift at the
// end takes it.

#include "debug/autoplay/AutoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runner/PlayerController.h"

using Korvane::Gameplay::AutoPlayer;
using Korvane::Runner::PlayerController;

namespace {

constexpr float kNoEnd = 1e30f;

struct ClearanceCase {
    const char* what;
    float lane;
    float busHalf;
    float hazardX;
    float hazardHalf;
    bool hit;
};

class ClearanceAcross : public ::testing::TestWithParam<ClearanceCase> {};

TEST_P(ClearanceAcross, TheWholeBusMustMissTheHazard) {
    const ClearanceCase& c = GetParam();
    const float gap =
        AutoPlayer::Clearance(c.lane, 0.0f, 100.0f, 110.0f, kNoEnd, c.busHalf, c.hazardX, c.hazardHalf);
    EXPECT_EQ(gap < 0.0f, c.hit) << c.what << ": gap " << gap;
    // The gap is what lies between the two sides, however the lane is reached.
    const float distance = std::abs(c.lane - c.hazardX);
    EXPECT_FLOAT_EQ(gap, distance - c.busHalf - c.hazardHalf) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearanceAcross,
    ::testing::Values(
        // A full-width bus (3 units) two units off a plain trap's middle still touches it: a
        // fixed reach of 1.6 from the bus's middle took this lane for clear.
        ClearanceCase{"full bus, 2.0 off a plain trap", 0.0f, 1.5f, 2.0f, 1.0f, true},
        ClearanceCase{"full bus, 2.4 off a plain trap", -0.4f, 1.5f, 2.0f, 1.0f, true},
        ClearanceCase{"full bus, 2.6 off a plain trap", -0.6f, 1.5f, 2.0f, 1.0f, false},
        ClearanceCase{"small bus, 2.0 off a plain trap", 0.0f, 0.8f, 2.0f, 1.0f, false},
        ClearanceCase{"full bus beside a narrow trap in the middle", 2.1f, 1.5f, 0.0f, 0.45f, false},
        ClearanceCase{"full bus too close to a narrow trap", 1.8f, 1.5f, 0.0f, 0.45f, true}));

TEST(DriftedLane, HoldsTheLaneUntilTheEndThenDriftsToTheEndPosition) {
    EXPECT_FLOAT_EQ(AutoPlayer::DriftedLane(2.5f, 90.0f, 100.0f), 2.5f);
    EXPECT_FLOAT_EQ(AutoPlayer::DriftedLane(2.5f, 100.0f, 100.0f), 2.5f);
    const float soon = AutoPlayer::DriftedLane(2.5f, 102.0f, 100.0f);
    const float later = AutoPlayer::DriftedLane(2.5f, 106.0f, 100.0f);
    EXPECT_LT(soon, 2.5f);
    EXPECT_LT(later, soon);
    EXPECT_GT(later, PlayerController::EndXPosition);
    EXPECT_NEAR(AutoPlayer::DriftedLane(2.5f, 160.0f, 100.0f), PlayerController::EndXPosition, 1e-3f);
    // From the other side it comes back the same way.
    EXPECT_GT(AutoPlayer::DriftedLane(-2.5f, 102.0f, 100.0f), -2.5f);
}

TEST(Clearance, ALaneClearOfATrapBeforeTheEndIsNotClearWhenTheDriftCrossesIt) {
    // A narrow trap on the middle line just before the end; the bus holds 2.4 to the side, clear
    // of it while it steers, but the drift to the end position takes it across.
    const float driftFrom = 100.0f;
    const float held = AutoPlayer::Clearance(2.4f, 0.0f, 95.0f, 99.0f, kNoEnd, 1.5f, 0.0f, 0.45f);
    EXPECT_GT(held, 0.0f);
    const float drifting = AutoPlayer::Clearance(2.4f, 0.0f, 97.0f, 104.0f, driftFrom, 1.5f, 0.0f, 0.45f);
    EXPECT_LT(drifting, 0.0f);
    // On the far side of the end position the same trap stays clear through the drift: the bus
    // ends at -0.4 and a trap well over on the other side is never reached.
    const float away = AutoPlayer::Clearance(2.4f, 0.0f, 97.0f, 104.0f, driftFrom, 1.5f, -3.0f, 0.45f);
    EXPECT_GT(away, 0.0f);
}

}  // namespace
