#include <gtest/gtest.h>

#include <limits>

#include "framework/coroutine/Time.h"
#include "framework/coroutine/WaitForFrame.h"
#include "framework/coroutine/WaitForSeconds.h"

namespace {

using MOLVE::Coroutine::WaitForFrame;
using MOLVE::Coroutine::WaitForSeconds;

// Ticks until the wait says it is over; returns how many ticks that took.
int TicksUntilOver(MOLVE::Coroutine::IWait& wait, int limit = 1000) {
    for (int tick = 1; tick <= limit; ++tick) {
        if (wait.Tick()) return tick;
    }
    return -1;
}

struct SecondsCase {
    float seconds;
    int steps;
};

class WaitForSecondsSteps : public testing::TestWithParam<SecondsCase> {};

TEST_P(WaitForSecondsSteps, LastsTheSinglePrecisionStepCount) {
    WaitForSeconds wait(GetParam().seconds);
    EXPECT_EQ(TicksUntilOver(wait), GetParam().steps);
}

TEST_P(WaitForSecondsSteps, RearmsToTheFullLengthEveryTime) {
    WaitForSeconds wait(GetParam().seconds);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(TicksUntilOver(wait), GetParam().steps) << "round " << round;
        EXPECT_EQ(wait.waitTime, wait.saveTime);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WaitForSecondsSteps,
                         testing::Values(SecondsCase{-1.0f, 1}, SecondsCase{0.0f, 1}, SecondsCase{0.01f, 1},
                                         SecondsCase{0.02f, 1}, SecondsCase{0.03f, 2}, SecondsCase{0.1f, 5},
                                         SecondsCase{0.3f, 16}, SecondsCase{1.0f, 51}, SecondsCase{2.0f, 101},
                                         SecondsCase{3.0f, 151}));

TEST(StepLength, IsTwentyMilliseconds) {
    EXPECT_FLOAT_EQ(MOLVE::Coroutine::Time::deltaTime, 0.02f);
    EXPECT_EQ(MOLVE::Coroutine::Time::deltaMilTime, 20);
}

struct FrameCase {
    int frames;
    int steps;
};

class WaitForFrameSteps : public testing::TestWithParam<FrameCase> {};

TEST_P(WaitForFrameSteps, LastsItsFrameCountAndStaysOver) {
    WaitForFrame wait(GetParam().frames);
    EXPECT_EQ(TicksUntilOver(wait), GetParam().steps);
    EXPECT_TRUE(wait.Tick());
    EXPECT_TRUE(wait.Tick());
}

INSTANTIATE_TEST_SUITE_P(Table, WaitForFrameSteps,
                         testing::Values(FrameCase{-5, 1}, FrameCase{0, 1}, FrameCase{1, 1}, FrameCase{2, 2},
                                         FrameCase{7, 7}));

TEST(WaitForFrame, DoesNotWrapAroundAfterEndlessTicks) {
    WaitForFrame wait(std::numeric_limits<int>::min() + 1);
    EXPECT_TRUE(wait.Tick());
    EXPECT_TRUE(wait.Tick());
    EXPECT_TRUE(wait.Tick());
}

}  // namespace
