/*
 * Pins down the step-by-step schedule of the TimeHelp timers and the life of their IDs. Delay,
 * Repeat, Wait and End only register work; the callbacks run when Step drives the scheduler, and
 * Mark records each one with its step number. Timers run in the order they were started, which
 * decides the order of events within one step. An ID goes through three states: running, finished
 * but still held, and free again once a later allocation purges it. End actions watch an ID and
 * keep it held until they have run or been dropped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "TimerTestSupport.h"
#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/Log.h"

namespace {

using MOLVE::Coroutine::CoroutineManager;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using timertest::TimerTest;

struct DelayCase {
    // Both 0 and 0.02 s act at step 2, since even an empty delay waits one step after its first.
    float seconds;
    int actionStep;
};

class DelaySchedule : public TimerTest, public testing::WithParamInterface<DelayCase> {};

// The action and the finish fall in the same step. In the table 0.1 s takes 5 waiting steps, so it
// acts at 1 + 5 = 6. The count is not always a plain division: 0.3 s takes 16 waiting steps, not
// 15, and 1 s takes 51.
TEST_P(DelaySchedule, ActsAndFinishesAtStepOnePlusTheWaitSteps) {
    const int id = TimeHelp::Delay(
        this, [this] { Mark("act"); }, GetParam().seconds);
    EXPECT_TRUE(TimeHelp::IsRunning(id));
    EXPECT_EQ(StepWhenFinished(id), GetParam().actionStep);
    EXPECT_THAT(events, ElementsAre("act@" + std::to_string(GetParam().actionStep)));
}

INSTANTIATE_TEST_SUITE_P(Table, DelaySchedule,
                         testing::Values(DelayCase{0.0f, 2}, DelayCase{0.02f, 2}, DelayCase{0.1f, 6},
                                         DelayCase{0.3f, 17}, DelayCase{1.0f, 52}, DelayCase{2.0f, 102},
                                         DelayCase{3.0f, 152}));

TEST_F(TimerTest, NothingOfATimerRunsInsideTheCall) {
    TimeHelp::Delay(this, [this] { Mark("delay"); });
    TimeHelp::Repeat(
        this, [this](int n) { Mark("repeat" + std::to_string(n)); }, 1);
    TimeHelp::Repeat(
        this, [this] { Mark("while"); },
        [this] {
            Mark("test");
            return false;
        });
    TimeHelp::Wait(this, [this] {
        Mark("wait");
        return true;
    });
    EXPECT_THAT(events, IsEmpty());
    Step();
    // After one step only the two repeats have acted, in their starting order. The delay and the
    // wait spend the first step waiting.
    EXPECT_THAT(events, ElementsAre("repeat1@1", "test@1"));
}

struct CountedCase {
    int count;
    float wait;
    std::vector<std::string> calls;
    int finishStep;
};

class CountedRepeat : public TimerTest, public testing::WithParamInterface<CountedCase> {};

// The callback receives the number of calls left, including the current one, so a count of 3 gives
// 3, 2, 1. A wait also follows the last call: two calls 0.1 s apart run at steps 1 and 6, and the
// timer finishes at step 11. A zero or negative count finishes at step 1 without a call.
TEST_P(CountedRepeat, CallsCountingDownThenFinishes) {
    const int id = TimeHelp::Repeat(
        this, [this](int remaining) { Mark(std::to_string(remaining)); }, GetParam().count, GetParam().wait);
    EXPECT_EQ(StepWhenFinished(id), GetParam().finishStep);
    // Steps on past the finish so that a late extra call would show up in the events.
    Step(20);
    EXPECT_THAT(events, ElementsAreArray(GetParam().calls));
}

INSTANTIATE_TEST_SUITE_P(Table, CountedRepeat,
                         testing::Values(CountedCase{3, 0.0f, {"3@1", "2@2", "1@3"}, 4},
                                         CountedCase{2, 0.1f, {"2@1", "1@6"}, 11},
                                         CountedCase{1, 0.0f, {"1@1"}, 2}, CountedCase{0, 0.0f, {}, 1},
                                         CountedCase{-4, 0.5f, {}, 1}));

TEST_F(TimerTest, CountedRepeatDefaultsToOneCall) {
    const int id = TimeHelp::Repeat(this, [this](int remaining) { Mark(std::to_string(remaining)); });
    EXPECT_EQ(StepWhenFinished(id), 2);
    EXPECT_THAT(events, ElementsAre("1@1"));
}

TEST_F(TimerTest, ConditionalRepeatTestsBeforeEveryCall) {
    int tests = 0;
    const int id = TimeHelp::Repeat(
        this, [this] { Mark("act"); }, [&tests] { return ++tests <= 3; }, 0.1f);
    // The condition is tested at steps 1, 6, 11 and 16. The fourth test fails and ends the timer
    // there, so three calls go with four tests.
    EXPECT_EQ(StepWhenFinished(id), 16);
    EXPECT_THAT(events, ElementsAre("act@1", "act@6", "act@11"));
    EXPECT_EQ(tests, 4);
}

TEST_F(TimerTest, ConditionalRepeatFalseAtOnceRunsItsEndActionInTheSamePass) {
    const int id = TimeHelp::Repeat(
        this, [this] { Mark("act"); }, [] { return false; });
    // The end action is started after the repeat, so in the same pass it already finds the repeat
    // finished.
    TimeHelp::End(id, [this] { Mark("end"); });
    Step();
    EXPECT_THAT(events, ElementsAre("end@1"));
    EXPECT_FALSE(TimeHelp::IsRunning(id));
}

TEST_F(TimerTest, ConstantRepeatRunsForEverOrNotAtAll) {
    const int forever = TimeHelp::Repeat(
        this, [this] { Mark("on"); }, true);
    const int never = TimeHelp::Repeat(
        this, [this] { Mark("off"); }, false);
    Step(300);
    EXPECT_EQ(events.size(), 300u);
    EXPECT_EQ(events.front(), "on@1");
    EXPECT_EQ(events.back(), "on@300");
    EXPECT_TRUE(TimeHelp::IsRunning(forever));
    EXPECT_FALSE(TimeHelp::IsRunning(never));
}

TEST_F(TimerTest, WaitTestsFromTheSecondStepUntilItHolds) {
    int calls = 0;
    const int id = TimeHelp::Wait(this, [this, &calls] {
        Mark("test");
        // The first test is at step 2, so the third one, which holds, falls at step 4 and finishes
        // the timer in that step.
        return ++calls == 3;
    });
    EXPECT_EQ(StepWhenFinished(id), 4);
    EXPECT_THAT(events, ElementsAre("test@2", "test@3", "test@4"));
}

TEST_F(TimerTest, AbsentCallbacksAreSkippedButTimersStillCountAndFinish) {
    const int delay = TimeHelp::Delay(this, nullptr, 0.1f);
    // The typed empty callback selects the counted form. With nothing to call it still takes its
    // two steps and finishes at step 3.
    const int counted = TimeHelp::Repeat(this, TimeHelp::CountAction(), 2);
    const int conditional = TimeHelp::Repeat(this, nullptr, TimeHelp::Condition());
    // A wait without a condition counts as fulfilled and finishes at its first test, in step 2.
    const int waiting = TimeHelp::Wait(this, nullptr);
    TimeHelp::End(delay, nullptr);
    Step();
    EXPECT_FALSE(TimeHelp::IsRunning(conditional)) << "no condition: nothing to continue for";
    Step();
    EXPECT_FALSE(TimeHelp::IsRunning(waiting));
    Step();
    EXPECT_FALSE(TimeHelp::IsRunning(counted));
    EXPECT_TRUE(TimeHelp::IsRunning(delay));
    // StepWhenFinished reports the step number since the start of the test, not the steps taken by
    // this call.
    EXPECT_EQ(StepWhenFinished(delay), 6);
    Step();
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
}

struct EndCase {
    float delay;
    // This is the interval between checks, not a pause after the finish.
    float endWait;
    int endStep;
};

class EndWatch : public TimerTest, public testing::WithParamInterface<EndCase> {};

// With a 0.1 s interval the checks fall at steps 1, 6, 11, 16 and 21. A 0.3 s delay finishes at
// step 17, just after the fourth check, so its end action runs at step 21. With no interval the
// check is made each step and the action runs in the finishing step itself.
TEST_P(EndWatch, RunsOnceTheWatchedTimerHasFinished) {
    const int id = TimeHelp::Delay(
        this, [this] { Mark("timer"); }, GetParam().delay);
    TimeHelp::End(
        id, [this] { Mark("end"); }, GetParam().endWait);
    EXPECT_EQ(TimeHelp::PendingEndCount(), 1u);
    // The 60 extra steps would reveal an end action that runs twice.
    Step(GetParam().endStep + 60);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "end@" + std::to_string(GetParam().endStep));
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, EndWatch,
                         testing::Values(EndCase{0.1f, 0.0f, 6}, EndCase{0.3f, 0.0f, 17},
                                         EndCase{0.0f, 0.1f, 6}, EndCase{0.3f, 0.1f, 21}));

TEST_F(TimerTest, EndWithAnIdNotHeldRunsAtOnceAndDoesNotWatchItsNextHolder) {
    ASSERT_EQ(TimeHelp::Delay(this, nullptr, 1.0f), 0);
    ASSERT_FALSE(TimeHelp::IsHeld(1));
    // ID 1 belongs to no timer yet, so there is nothing to wait for: the action runs in the next
    // pass and no pending end is counted.
    TimeHelp::End(1, [this] { Mark("end"); });
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
    const int id = TimeHelp::Delay(
        this, [this] { Mark("timer"); }, 1.0f);
    ASSERT_EQ(id, 1) << "the ID the end named is handed out to the next timer";
    Step(60);
    // If the end had attached itself to the new holder of ID 1, it would have run at step 52 and
    // not at step 1.
    EXPECT_THAT(events, ElementsAre("end@1", "timer@52"));
}

TEST_F(TimerTest, IdsAreTheSmallestFreeAndReusedAfterTheLazyPurge) {
    const int first = TimeHelp::Delay(this, nullptr);
    const int second = TimeHelp::Delay(this, nullptr, 1.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Step(2);
    EXPECT_FALSE(TimeHelp::IsRunning(first));
    EXPECT_TRUE(TimeHelp::IsHeld(first)) << "freed only by the next allocation";
    // This call first purges the finished ID 0 and then takes it as the smallest free number. ID 1
    // is still running, so the next call gets 2.
    EXPECT_EQ(TimeHelp::Delay(this, nullptr, 1.0f), 0);
    EXPECT_EQ(TimeHelp::Delay(this, nullptr, 1.0f), 2);
    EXPECT_EQ(TimeHelp::HeldCount(), 3u);
}

TEST_F(TimerTest, FinishedIdStaysHeldUntilItsEndActionHasRun) {
    const int watched = TimeHelp::Delay(this, nullptr);
    TimeHelp::End(
        watched, [this] { Mark("end"); }, 0.1f);
    Step(2);
    ASSERT_FALSE(TimeHelp::IsRunning(watched));
    EXPECT_EQ(TimeHelp::Delay(this, nullptr, 1.0f), 1) << "the end action still waits for ID 0";
    Step(4);
    EXPECT_THAT(events, ElementsAre("end@6"));
    // Running the end action only makes the ID free to be purged; the purge happens in the
    // allocation on the next line.
    EXPECT_TRUE(TimeHelp::IsHeld(watched));
    EXPECT_EQ(TimeHelp::Delay(this, nullptr), watched);
}

TEST_F(TimerTest, ThrowingActionFinishesOnlyItsTimer) {
    engine::LogCapture capture;
    const int before = TimeHelp::Repeat(
        this, [this](int n) { Mark("before" + std::to_string(n)); }, 3);
    // Started between two healthy timers, so the test shows that the exception stops neither the
    // one before it nor the one after it in the pass.
    const int thrower = TimeHelp::Repeat(
        this, [](int) { throw std::runtime_error("action failed"); }, 3);
    const int after = TimeHelp::Repeat(
        this, [this](int n) { Mark("after" + std::to_string(n)); }, 3);
    TimeHelp::End(thrower, [this] { Mark("end"); });
    Step(5);
    // The thrower counts as finished at once, so its end action runs in step 1, behind the timers
    // started earlier.
    EXPECT_THAT(events, ElementsAre("before3@1", "after3@1", "end@1", "before2@2", "after2@2", "before1@3",
                                    "after1@3"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "action failed"));
    EXPECT_FALSE(TimeHelp::IsRunning(before));
    EXPECT_FALSE(TimeHelp::IsRunning(after));
    EXPECT_EQ(TimeHelp::Delay(this, nullptr), 0);
    EXPECT_EQ(TimeHelp::Delay(this, nullptr), 1) << "the thrower's ID is free again";
}

TEST_F(TimerTest, ThrowingEndActionStillReleasesItsId) {
    engine::LogCapture capture;
    const int id = TimeHelp::Delay(this, nullptr);
    TimeHelp::End(id, [] { throw std::runtime_error("end failed"); });
    Step(3);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "end failed"));
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
    // The end action threw at step 2, yet it no longer holds the ID, so the same number is handed
    // out again.
    EXPECT_EQ(TimeHelp::Delay(this, nullptr), id);
}

TEST_F(TimerTest, TimerStartedFromATimerStartsInTheSamePass) {
    TimeHelp::Delay(this, [this] {
        Mark("outer");
        TimeHelp::Repeat(
            this, [this](int n) { Mark("inner" + std::to_string(n)); }, 2);
    });
    Step(4);
    // The inner repeat makes its first call in step 2, the step that started it, because a new
    // timer is still reached by the running pass.
    EXPECT_THAT(events, ElementsAre("outer@2", "inner2@2", "inner1@3"));
}

TEST_F(TimerTest, HundredThousandTimersLeaveTheTablesBounded) {
    auto& manager = *CoroutineManager::Instance();
    // Slots are made only when none is free; earlier tests may have left some.
    const std::size_t slotBound = std::max<std::size_t>(manager.SlotCount(), 16);
    int actions = 0;
    // Each round starts four timers and one end action, so 25000 rounds make the hundred thousand
    // timers.
    for (int round = 0; round < 25000; ++round) {
        const int delay = TimeHelp::Delay(this, [&actions] { ++actions; });
        TimeHelp::End(delay, [&actions] { ++actions; });
        TimeHelp::Repeat(
            this, [&actions](int) { ++actions; }, 2);
        int tests = 0;
        // The counter is captured by value in a mutable lambda, so it lives in the timer and
        // outlasts the local. It allows one call: the first test gives 1 < 2, the second 2 < 2.
        TimeHelp::Repeat(
            this, [&actions] { ++actions; }, [tests]() mutable { return ++tests < 2; });
        TimeHelp::Wait(this, [] { return true; });
        // Three steps are just enough: the delay, its end, the conditional repeat and the wait are
        // done at step 2, the counted repeat at step 3.
        Step(3);
        ASSERT_EQ(manager.Count(), 0u) << "round " << round;
    }
    // Five actions a round: one from the delay, one from its end, two from the counted repeat and
    // one from the conditional repeat.
    EXPECT_EQ(actions, 25000 * 5);
    // The last round's four IDs may still be held, because no later allocation has purged them. A
    // larger number would mean that IDs pile up from round to round.
    EXPECT_LE(TimeHelp::HeldCount(), 4u);
    EXPECT_LE(TimeHelp::TableSize(), 4u);
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
    EXPECT_LE(manager.SlotCount(), slotBound);
    EXPECT_EQ(manager.PendingStopCount(), 0u);
}

}  // namespace
