#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/coroutine/WaitForFrame.h"
#include "framework/coroutine/WaitForSeconds.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using MOLVE::Coroutine::Coroutine;
using MOLVE::Coroutine::CoroutineManager;
using MOLVE::Coroutine::IWait;
using MOLVE::Coroutine::Routine;
using MOLVE::Coroutine::WaitForFrame;
using MOLVE::Coroutine::WaitForSeconds;
using testing::ElementsAre;

// Records "what@pass" so a test reads as a timeline.
struct Trace {
    int pass = 0;
    std::vector<std::string> events;
    void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(pass)); }
};

class CoroutineManagerTest : public testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        CoroutineManager::Instance()->StopAll();
        CoroutineManager::Instance()->UpdateCoroutine();
    }

    void Pass(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ++trace.pass;
            manager.UpdateCoroutine();
        }
    }

    CoroutineManager& manager = *CoroutineManager::Instance();
    Trace trace;
};

// Marks name1, name2... one segment per step, then ends.
Routine Segments(Trace& trace, std::string name, int count) {
    for (int i = 1; i <= count; ++i) {
        trace.Mark(name + std::to_string(i));
        co_yield nullptr;
    }
    trace.Mark(name + " end");
}

// Sets a flag when the routine's frame is freed.
struct FreedFlag {
    bool* freed;
    explicit FreedFlag(bool* flag) : freed(flag) {}
    FreedFlag(const FreedFlag&) = delete;
    FreedFlag& operator=(const FreedFlag&) = delete;
    ~FreedFlag() { *freed = true; }
};

TEST_F(CoroutineManagerTest, StartRunsNothingUntilTheNextPass) {
    manager.Start(Segments(trace, "a", 2));
    EXPECT_TRUE(trace.events.empty());
    EXPECT_EQ(manager.Count(), 1u);

    Pass(3);
    EXPECT_THAT(trace.events, ElementsAre("a1@1", "a2@2", "a end@3"));
    EXPECT_EQ(manager.Count(), 0u);
}

Routine AroundSeconds(Trace& trace, float seconds) {
    trace.Mark("before");
    co_yield WaitForSeconds(seconds);
    trace.Mark("after");
}

TEST_F(CoroutineManagerTest, WaitForSecondsResumesAfterItsStepCount) {
    struct Case {
        float seconds;
        int resumePass;
    };
    for (const Case c : {Case{0.0f, 2}, Case{0.1f, 6}, Case{1.0f, 52}}) {
        Trace local;
        manager.Start(AroundSeconds(local, c.seconds));
        for (int pass = 1; pass <= c.resumePass + 2; ++pass) {
            local.pass = pass;
            manager.UpdateCoroutine();
        }
        EXPECT_THAT(local.events, ElementsAre("before@1", "after@" + std::to_string(c.resumePass)))
            << "seconds " << c.seconds;
    }
}

Routine TwoWaitsOnOneObject(Trace& trace) {
    WaitForSeconds wait(0.1f);
    trace.Mark("start");
    co_yield wait;
    trace.Mark("first over");
    co_yield wait;
    trace.Mark("second over");
}

TEST_F(CoroutineManagerTest, ReusedWaitObjectGivesTwoFullWaits) {
    manager.Start(TwoWaitsOnOneObject(trace));
    Pass(12);
    EXPECT_THAT(trace.events, ElementsAre("start@1", "first over@6", "second over@11"));
}

Routine Sleeper() {
    WaitForFrame wait(1000);
    co_yield wait;
}

Routine YieldsOfEveryKind(Trace& trace, Coroutine other) {
    trace.Mark("start");
    co_yield nullptr;
    trace.Mark("after nothing");
    co_yield other;
    trace.Mark("after a handle");
    co_yield 42;
    trace.Mark("after a number");
    co_yield std::string("text");
    trace.Mark("after a string");
    WaitForFrame frames(3);
    co_yield &frames;
    trace.Mark("after a wait pointer");
    co_yield WaitForFrame(2);
    trace.Mark("after a temporary wait");
}

TEST_F(CoroutineManagerTest, OnlyWaitObjectsParkLongerThanOneStep) {
    const Coroutine sleeper = manager.Start(Sleeper());
    manager.Start(YieldsOfEveryKind(trace, sleeper));
    Pass(12);
    EXPECT_THAT(trace.events,
                ElementsAre("start@1", "after nothing@2", "after a handle@3", "after a number@4",
                            "after a string@5", "after a wait pointer@8", "after a temporary wait@10"));
    EXPECT_FALSE(sleeper.IsDone());
}

Routine Spawner(Trace& trace, CoroutineManager& manager, std::string name, int depth) {
    trace.Mark(name);
    if (depth > 0) manager.Start(Spawner(trace, manager, name + "+", depth - 1));
    co_yield nullptr;
    trace.Mark(name + " again");
}

TEST_F(CoroutineManagerTest, RoutineStartedDuringAPassStepsInThatPassAfterTheOthers) {
    manager.Start(Spawner(trace, manager, "a", 2));
    manager.Start(Segments(trace, "b", 1));
    Pass(2);
    EXPECT_THAT(trace.events, ElementsAre("a@1", "b1@1", "a+@1", "a++@1",  //
                                          "a again@2", "b end@2", "a+ again@2", "a++ again@2"));
}

TEST_F(CoroutineManagerTest, RoutineStartedBetweenPassesWaitsForTheNextPass) {
    manager.Start(Segments(trace, "a", 1));
    Pass();
    manager.Start(Segments(trace, "b", 1));
    Pass();
    EXPECT_THAT(trace.events, ElementsAre("a1@1", "a end@2", "b1@2"));
}

TEST_F(CoroutineManagerTest, RoutinesEndingInOnePassAreDroppedAndTheRestStillStep) {
    manager.Start(Segments(trace, "a", 1));
    manager.Start(Segments(trace, "b", 1));
    manager.Start(Segments(trace, "c", 3));
    Pass(2);
    EXPECT_THAT(trace.events, ElementsAre("a1@1", "b1@1", "c1@1", "a end@2", "b end@2", "c2@2"));
    EXPECT_EQ(manager.Count(), 1u);
}

Routine HoldsFlag(Trace& trace, bool* freed) {
    const FreedFlag flag(freed);
    for (int i = 1;; ++i) {
        trace.Mark("step" + std::to_string(i));
        co_yield nullptr;
    }
}

TEST_F(CoroutineManagerTest, StoppedRoutineIsNotSteppedAgainAndDroppedAtTheNextPass) {
    for (const bool throughManager : {true, false}) {
        Trace local;
        bool freed = false;
        const Coroutine handle = manager.Start(HoldsFlag(local, &freed));
        local.pass = 1;
        manager.UpdateCoroutine();
        if (throughManager) {
            manager.Stop(handle);
            EXPECT_EQ(manager.PendingStopCount(), 1u);
        } else {
            handle.Stop();
            EXPECT_TRUE(freed) << "an emptied handle lets go of its routine at once";
        }
        EXPECT_TRUE(handle.IsDone());
        EXPECT_EQ(manager.Count(), 1u);

        local.pass = 2;
        manager.UpdateCoroutine();
        EXPECT_THAT(local.events, ElementsAre("step1@1")) << "through manager " << throughManager;
        EXPECT_TRUE(freed);
        EXPECT_EQ(manager.Count(), 0u);
        EXPECT_EQ(manager.PendingStopCount(), 0u) << "the request goes with its handle";
    }
}

Routine StopsItself(Trace& trace, const Coroutine* self, bool* freed) {
    const FreedFlag flag(freed);
    trace.Mark("first");
    self->Stop();
    trace.Mark("still in the step");
    co_yield nullptr;
    trace.Mark("never");
}

TEST_F(CoroutineManagerTest, RoutineStoppingItselfFinishesItsStepAndEnds) {
    bool freed = false;
    Coroutine self;
    self = manager.Start(StopsItself(trace, &self, &freed));
    Pass();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(self.IsDone());
    Pass(2);
    EXPECT_THAT(trace.events, ElementsAre("first@1", "still in the step@1"));
    EXPECT_EQ(manager.Count(), 0u);
}

Routine StopsOther(Trace& trace, CoroutineManager& manager, const Coroutine* other) {
    trace.Mark("stopper");
    manager.Stop(*other);
    co_yield nullptr;
}

TEST_F(CoroutineManagerTest, StopFromALaterRoutineTakesEffectAtTheNextPass) {
    bool freed = false;
    Coroutine first;
    first = manager.Start(HoldsFlag(trace, &freed));
    manager.Start(StopsOther(trace, manager, &first));
    Pass(3);
    EXPECT_THAT(trace.events, ElementsAre("step1@1", "stopper@1"));
    EXPECT_TRUE(freed);
    EXPECT_EQ(manager.Count(), 0u);
    EXPECT_EQ(manager.PendingStopCount(), 0u);
}

TEST_F(CoroutineManagerTest, StopRequestsForHandlesNoLongerScheduledAreNotKept) {
    const Coroutine ended = manager.Start(Segments(trace, "a", 0));
    Pass();
    ASSERT_TRUE(ended.IsDone());
    manager.Stop(ended);
    manager.Stop(Coroutine());
    EXPECT_EQ(manager.PendingStopCount(), 0u);

    bool freed = false;
    const Coroutine live = manager.Start(HoldsFlag(trace, &freed));
    manager.Stop(live);
    manager.Stop(live);
    EXPECT_EQ(manager.PendingStopCount(), 1u);
}

TEST_F(CoroutineManagerTest, OutdatedHandleNeverReachesTheRoutineThatReusedItsSlot) {
    const Coroutine old = manager.Start(Segments(trace, "old", 0));
    const std::size_t slots = manager.SlotCount();
    Pass();
    const Coroutine fresh = manager.Start(Segments(trace, "new", 3));
    ASSERT_EQ(manager.SlotCount(), slots) << "the slot is reused";
    EXPECT_NE(old, fresh);

    old.Stop();
    manager.Stop(old);
    EXPECT_FALSE(old.MoveNext());
    EXPECT_TRUE(old.IsDone());
    EXPECT_FALSE(fresh.IsDone());
    Pass(2);
    EXPECT_THAT(trace.events, ElementsAre("old end@1", "new1@2", "new2@3"));
}

Routine Throws(Trace& trace, int atStep) {
    for (int step = 1;; ++step) {
        if (step == atStep) throw std::runtime_error("boom");
        trace.Mark("thrower" + std::to_string(step));
        co_yield nullptr;
    }
}

TEST_F(CoroutineManagerTest, ThrowingRoutineIsLoggedAndDroppedWhileThePassGoesOn) {
    engine::LogCapture capture;
    manager.Start(Segments(trace, "a", 3));
    manager.Start(Throws(trace, 2));
    manager.Start(Segments(trace, "c", 3));
    Pass(3);
    EXPECT_THAT(trace.events, ElementsAre("a1@1", "thrower1@1", "c1@1", "a2@2", "c2@2", "a3@3", "c3@3"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(manager.Count(), 2u);
}

class ThrowingWait final : public IWait {
public:
    bool Tick() override { throw std::runtime_error("wait broke"); }
};

Routine WaitsOnThrowingWait(Trace& trace, bool* freed) {
    const FreedFlag flag(freed);
    ThrowingWait wait;
    trace.Mark("parked");
    co_yield wait;
    trace.Mark("never");
}

TEST_F(CoroutineManagerTest, ThrowingWaitDropsOnlyItsRoutine) {
    engine::LogCapture capture;
    bool freed = false;
    manager.Start(WaitsOnThrowingWait(trace, &freed));
    manager.Start(Segments(trace, "b", 2));
    Pass(2);
    EXPECT_THAT(trace.events, ElementsAre("parked@1", "b1@1", "b2@2"));
    EXPECT_TRUE(freed);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "wait broke"));
}

Routine RunsAPassInside(Trace& trace, CoroutineManager& manager) {
    trace.Mark("outer");
    manager.UpdateCoroutine();
    co_yield nullptr;
}

TEST_F(CoroutineManagerTest, PassCalledFromInsideAStepIsIgnored) {
    manager.Start(RunsAPassInside(trace, manager));
    manager.Start(Segments(trace, "b", 2));
    Pass();
    EXPECT_THAT(trace.events, ElementsAre("outer@1", "b1@1"));
}

TEST_F(CoroutineManagerTest, HandleMoveNextStepsLikeAPass) {
    const Coroutine handle = manager.Start(Segments(trace, "a", 1));
    EXPECT_TRUE(handle.MoveNext());
    EXPECT_FALSE(handle.MoveNext());
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FALSE(handle.MoveNext());
    Pass();
    EXPECT_THAT(trace.events, ElementsAre("a1@0", "a end@0"));
    EXPECT_EQ(manager.Count(), 0u);
    EXPECT_FALSE(Coroutine().MoveNext());
}

Routine WaitsFrames(int frames) {
    co_yield WaitForFrame(frames);
}

TEST_F(CoroutineManagerTest, HundredThousandRoutinesLeaveTheListsBounded) {
    constexpr int kBatches = 1000;
    constexpr int kPerBatch = 100;
    // Slots are made only when none is free; earlier tests may have left some.
    const std::size_t slotBound = std::max<std::size_t>(manager.SlotCount(), kPerBatch);
    std::vector<Coroutine> batch;
    batch.reserve(kPerBatch);
    for (int round = 0; round < kBatches; ++round) {
        batch.clear();
        for (int i = 0; i < kPerBatch; ++i) batch.push_back(manager.Start(WaitsFrames(1 + i % 3)));
        for (int i = 0; i < kPerBatch; i += 4) manager.Stop(batch[static_cast<std::size_t>(i)]);
        for (int i = 1; i < kPerBatch; i += 4) batch[static_cast<std::size_t>(i)].Stop();
        manager.UpdateCoroutine();
        // Late requests for handles that are already gone, and repeated ones.
        for (int i = 0; i < kPerBatch; i += 4) manager.Stop(batch[static_cast<std::size_t>(i)]);
        for (int i = 2; i < kPerBatch; i += 4) manager.Stop(batch[static_cast<std::size_t>(i)]);
        manager.UpdateCoroutine();
        manager.UpdateCoroutine();
        manager.UpdateCoroutine();
        ASSERT_EQ(manager.Count(), 0u) << "round " << round;
    }
    EXPECT_LE(manager.SlotCount(), slotBound);
    EXPECT_EQ(manager.PendingStopCount(), 0u);
    EXPECT_LE(manager.StopListCapacity(), static_cast<std::size_t>(kPerBatch));
}

}  // namespace
