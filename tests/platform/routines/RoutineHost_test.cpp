#include "platform/core/RoutineHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace engine {
namespace {

// Records what routines did and in which pass ("name@pass"; pass 0 is before the first Step).
struct Trace {
    int pass = 0;
    std::vector<std::string> lines;
    void Mark(const std::string& what) { lines.push_back(what + "@" + std::to_string(pass)); }
};

// Records its destruction, to see that a frame's locals were torn down.
struct Guard {
    Trace* trace;
    std::string name;
    ~Guard() { trace->Mark(name + " freed"); }
};

Routine Frames(Trace& trace, std::string name, int frames) {
    trace.Mark(name + " start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    trace.Mark(name + " end");
}

Routine Forever(Trace& trace, std::string name) {
    const Guard guard{&trace, name};
    for (;;) {
        trace.Mark(name);
        co_await NextFrame{};
    }
}

Routine WaitFor(Trace& trace, std::string name, const RoutineHandle* target) {
    trace.Mark(name + " waits");
    co_await *target;
    trace.Mark(name + " resumed");
}

Routine Throws(Trace& trace, std::string name, int framesBefore) {
    trace.Mark(name + " start");
    for (int i = 0; i < framesBefore; ++i) co_await NextFrame{};
    throw std::runtime_error(name + " broke");
}

class RoutineHostTest : public ::testing::Test {
protected:
    void StepPasses(int count) {
        for (int i = 0; i < count; ++i) {
            ++trace.pass;
            host.Step();
        }
    }

    using Lines = std::vector<std::string>;

    Trace trace;
    RoutineHost host;
};

TEST_F(RoutineHostTest, StartRunsToTheFirstSuspension) {
    const RoutineHandle handle = host.Start(Frames(trace, "a", 1));

    EXPECT_EQ(trace.lines, (Lines{"a start@0"}));
    EXPECT_TRUE(handle);
    EXPECT_TRUE(host.IsRunning(handle));
    EXPECT_EQ(host.RunningCount(), 1u);
}

TEST_F(RoutineHostTest, RoutineEndingInsideStartReturnsAHandleThatIsNotRunning) {
    const RoutineHandle handle = host.Start(Frames(trace, "a", 0));

    EXPECT_EQ(trace.lines, (Lines{"a start@0", "a end@0"}));
    EXPECT_TRUE(handle);
    EXPECT_FALSE(host.IsRunning(handle));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineHostTest, EmptyRoutineGivesAnEmptyHandle) {
    const RoutineHandle handle = host.Start(Routine{});
    EXPECT_FALSE(handle);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineHostTest, NextFrameResumesInTheNextPassOnly) {
    host.Start(Frames(trace, "a", 2));
    StepPasses(3);
    EXPECT_EQ(trace.lines, (Lines{"a start@0", "a end@2"}));
}

Routine StartsLater(Trace& trace, RoutineHost& host) {
    co_await NextFrame{};
    trace.Mark("starter");
    host.Start(Frames(trace, "late", 1));
}

TEST_F(RoutineHostTest, RoutineStartedDuringAPassIsNotResumedByThatPass) {
    // The late routine lands after its starter in the list; the same pass must still leave it alone.
    host.Start(StartsLater(trace, host));
    StepPasses(2);
    EXPECT_EQ(trace.lines, (Lines{"starter@1", "late start@1", "late end@2"}));
}

TEST_F(RoutineHostTest, StepVisitsRoutinesInStartOrder) {
    for (const char* name : {"c", "a", "b"}) host.Start(Forever(trace, name));
    trace.lines.clear();
    StepPasses(1);
    EXPECT_EQ(trace.lines, (Lines{"c@1", "a@1", "b@1"}));
}

Routine Polls(Trace& trace, const bool* gate) {
    co_await WaitUntil{[gate] { return *gate; }};
    trace.Mark("polled");
}

TEST_F(RoutineHostTest, WaitUntilResumesInTheFirstLaterPassWhereItHolds) {
    struct Case {
        int openAtPass;  // the gate opens right before this pass; 0 = already open at start
        int expectedPass;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.openAtPass);
        Trace local;
        RoutineHost h;
        bool gate = c.openAtPass == 0;
        h.Start(Polls(local, &gate));
        for (local.pass = 1; local.pass <= 4; ++local.pass) {
            if (local.pass == c.openAtPass) gate = true;
            h.Step();
        }
        EXPECT_EQ(local.lines, (Lines{"polled@" + std::to_string(c.expectedPass)}));
    }
}

Routine PollsNamed(Trace& trace, const bool* gate, const int* step, int* seen) {
    // Three captures: too big to be kept inline, so held on the heap and awaited in place.
    const WaitUntil open{[gate, step, seen] { return *gate && *step > *seen; }};
    for (;;) {
        co_await open;
        *seen = *step;
        trace.Mark("open");
    }
}

TEST_F(RoutineHostTest, NamedWaitUntilIsTestedOncePerPassEachTimeItIsAwaited) {
    bool gate = false;
    int seen = 0;
    host.Start(PollsNamed(trace, &gate, &trace.pass, &seen));
    for (const bool open : {false, true, true, false, true}) {
        gate = open;
        StepPasses(1);
    }
    EXPECT_EQ(trace.lines, (Lines{"open@2", "open@3", "open@5"}));
}

Routine ThrowingPredicate() {
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("predicate broke"); }};
}

TEST_F(RoutineHostTest, ThrowingPredicateEndsTheRoutineWithAnError) {
    const LogCapture capture;
    const RoutineHandle handle = host.Start(ThrowingPredicate());
    host.Start(Forever(trace, "other"));
    StepPasses(1);

    EXPECT_FALSE(host.IsRunning(handle));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: predicate broke"));
    EXPECT_EQ(trace.lines.back(), "other@1");
}

Routine WaitForLater(Trace& trace, std::string name, const RoutineHandle* target) {
    co_await NextFrame{};
    co_await *target;
    trace.Mark(name + " resumed");
}

Routine PredicateStopsItsRoutine(Trace& trace, RoutineHost& host, const RoutineHandle* self) {
    const Guard guard{&trace, "polling"};
    // Named: three captures do not fit inline, which a temporary in the co_await cannot survive.
    const WaitUntil stopsItself{[&trace, &host, self] {
        host.Stop(*self);
        // The predicate lives in the frame, so the frame must outlast this call. Holding would resume
        // the stopped routine, which must not happen either.
        trace.Mark("predicate after stop");
        return !host.IsRunning(*self);
    }};
    co_await stopsItself;
    trace.Mark("never");
}

TEST_F(RoutineHostTest, PredicateStoppingItsOwnRoutineEndsItSafely) {
    RoutineHandle self;
    self = host.Start(PredicateStopsItsRoutine(trace, host, &self));
    StepPasses(2);
    EXPECT_EQ(trace.lines, (Lines{"predicate after stop@1", "polling freed@1"}));
    EXPECT_FALSE(host.IsRunning(self));
}

// The handle wait: where the waiter sits in the list relative to its target must not matter.
TEST_F(RoutineHostTest, HandleWaitResumesInThePassInWhichTheTargetEnds) {
    for (const bool waiterFirst : {true, false}) {
        SCOPED_TRACE(waiterFirst);
        Trace local;
        RoutineHost h;
        RoutineHandle target;
        if (waiterFirst) h.Start(WaitForLater(local, "w", &target));
        target = h.Start(Frames(local, "t", 2));
        if (!waiterFirst) h.Start(WaitForLater(local, "w", &target));
        local.lines.clear();
        for (local.pass = 1; local.pass <= 3; ++local.pass) h.Step();
        EXPECT_EQ(local.lines, (Lines{"t end@2", "w resumed@2"}));
    }
}

Routine WaitsAgainAfterRelease(Trace& trace, const RoutineHandle* target, bool byCondition) {
    co_await *target;
    trace.Mark("released");
    if (byCondition) {
        co_await WaitUntil{[] { return true; }};
    } else {
        co_await NextFrame{};
    }
    trace.Mark("waited again");
}

TEST_F(RoutineHostTest, ReleasedWaiterLaterInTheListIsNotSteppedAgainInThatPass) {
    for (const bool byCondition : {false, true}) {
        SCOPED_TRACE(byCondition);
        Trace local;
        RoutineHost h;
        RoutineHandle target = h.Start(Frames(local, "t", 1));
        h.Start(WaitsAgainAfterRelease(local, &target, byCondition));
        local.lines.clear();
        for (local.pass = 1; local.pass <= 2; ++local.pass) h.Step();
        EXPECT_EQ(local.lines, (Lines{"t end@1", "released@1", "waited again@2"}));
    }
}

TEST_F(RoutineHostTest, WaitersResumeInTheOrderTheyBeganWaiting) {
    RoutineHandle target = host.Start(Frames(trace, "t", 1));
    host.Start(WaitFor(trace, "w1", &target));
    host.Start(WaitFor(trace, "w2", &target));
    trace.lines.clear();
    StepPasses(1);
    EXPECT_EQ(trace.lines, (Lines{"t end@1", "w1 resumed@1", "w2 resumed@1"}));
}

TEST_F(RoutineHostTest, AwaitingAnEmptyOrEndedHandleContinuesAtOnce) {
    const RoutineHandle empty;
    const RoutineHandle ended = host.Start(Frames(trace, "t", 0));
    trace.lines.clear();

    host.Start(WaitFor(trace, "on empty", &empty));
    host.Start(WaitFor(trace, "on ended", &ended));

    EXPECT_EQ(trace.lines,
              (Lines{"on empty waits@0", "on empty resumed@0", "on ended waits@0", "on ended resumed@0"}));
    EXPECT_EQ(host.RunningCount(), 0u);
}

Routine WaitsForItself(const RoutineHandle* self) {
    co_await NextFrame{};
    co_await *self;
}

TEST_F(RoutineHostTest, WaitingForItselfFailsInsteadOfHanging) {
    const LogCapture capture;
    RoutineHandle self;
    self = host.Start(WaitsForItself(&self));
    StepPasses(1);
    EXPECT_FALSE(host.IsRunning(self));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: a routine cannot wait for its own end"));
}

Routine StopsAndGoesOn(Trace& trace, RoutineHost& host, const RoutineHandle* victim) {
    co_await NextFrame{};
    host.Stop(*victim);
    trace.Mark("stopper goes on");
}

TEST_F(RoutineHostTest, WaitersOfAStoppedRoutineResumeOnlyAfterTheStopperSuspends) {
    RoutineHandle target = host.Start(Forever(trace, "t"));
    host.Start(WaitFor(trace, "w", &target));
    host.Start(StopsAndGoesOn(trace, host, &target));
    trace.lines.clear();
    StepPasses(1);
    EXPECT_EQ(trace.lines, (Lines{"t@1", "t freed@1", "stopper goes on@1", "w resumed@1"}));
}

TEST_F(RoutineHostTest, StoppedWaiterIsNotReleasedWhenItsTargetEndsLater) {
    RoutineHandle endless = host.Start(Forever(trace, "endless"));
    RoutineHandle target = host.Start(Frames(trace, "t", 2));
    const RoutineHandle waiter = host.Start(WaitFor(trace, "w", &target));
    host.Stop(waiter);
    // Reuses the stopped waiter's slot and waits on a routine that never ends: the target's end must
    // not release it.
    const RoutineHandle reused = host.Start(WaitFor(trace, "r", &endless));
    ASSERT_EQ(reused.Id(), waiter.Id());
    trace.lines.clear();
    StepPasses(3);
    EXPECT_EQ(trace.lines, (Lines{"endless@1", "endless@2", "t end@2", "endless@3"}));
    EXPECT_TRUE(host.IsRunning(reused));
}

TEST_F(RoutineHostTest, StopFromOutsideReleasesWaitersWithinTheCall) {
    RoutineHandle target = host.Start(Forever(trace, "t"));
    host.Start(WaitFor(trace, "w", &target));
    trace.lines.clear();

    host.Stop(target);

    EXPECT_EQ(trace.lines, (Lines{"t freed@0", "w resumed@0"}));
    EXPECT_FALSE(host.IsRunning(target));
    EXPECT_EQ(host.RunningCount(), 0u);
}

Routine Child(Trace& trace, int frames) {
    const Guard guard{&trace, "child"};
    trace.Mark("child start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    trace.Mark("child end");
}

Routine Parent(Trace& trace, int childFrames) {
    trace.Mark("parent start");
    co_await Child(trace, childFrames);
    trace.Mark("parent resumed");
    co_await NextFrame{};
    trace.Mark("parent end");
}

TEST_F(RoutineHostTest, NestedWaitResumesTheParentWhenTheChildEnds) {
    for (const int childFrames : {0, 1, 3}) {
        SCOPED_TRACE(childFrames);
        Trace local;
        RoutineHost h;
        const std::string at = "@" + std::to_string(childFrames);
        const std::string after = "@" + std::to_string(childFrames + 1);
        h.Start(Parent(local, childFrames));
        for (local.pass = 1; local.pass <= childFrames + 2; ++local.pass) h.Step();
        EXPECT_EQ(local.lines, (Lines{"parent start@0", "child start@0", "child end" + at, "child freed" + at,
                                      "parent resumed" + at, "parent end" + after}));
    }
}

TEST_F(RoutineHostTest, StoppingAParentStopsItsNestedChild) {
    const RoutineHandle parent = host.Start(Parent(trace, 3));
    StepPasses(1);
    host.Stop(parent);
    StepPasses(4);
    EXPECT_EQ(trace.lines, (Lines{"parent start@0", "child start@0", "child freed@1"}));
    EXPECT_EQ(host.RunningCount(), 0u);
}

Routine NestedThrows(Trace& trace, bool catchIt) {
    try {
        co_await Throws(trace, "child", 1);
    } catch (const std::runtime_error& error) {
        if (!catchIt) throw;
        trace.Mark(std::string("caught ") + error.what());
    }
    trace.Mark("parent goes on");
}

TEST_F(RoutineHostTest, NestedFailureIsRethrownAtTheAwaitInTheParent) {
    {
        const LogCapture capture;
        host.Start(NestedThrows(trace, true));
        StepPasses(1);
        EXPECT_EQ(trace.lines, (Lines{"child start@0", "caught child broke@1", "parent goes on@1"}));
        EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    }
    {
        trace.lines.clear();
        const LogCapture capture;
        const RoutineHandle handle = host.Start(NestedThrows(trace, false));
        StepPasses(1);
        EXPECT_EQ(trace.lines, (Lines{"child start@1"}));
        EXPECT_FALSE(host.IsRunning(handle));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: child broke"));
    }
}

Routine Instant(int& count) {
    ++count;
    co_return;
}

Routine ManyInstantChildren(int& count, int children) {
    for (int i = 0; i < children; ++i) co_await Instant(count);
    co_await Routine{};
}

TEST_F(RoutineHostTest, LongRunOfNestedRoutinesEndingAtOnceDoesNotDeepenTheStack) {
    int count = 0;
    const RoutineHandle handle = host.Start(ManyInstantChildren(count, 200000));
    EXPECT_EQ(count, 200000);
    EXPECT_FALSE(host.IsRunning(handle));
}

Routine MarksAroundFrames(Trace& trace, int frames) {
    const Guard guard{&trace, "r"};
    for (int i = 1; i <= frames; ++i) {
        trace.Mark("r " + std::to_string(i));
        co_await NextFrame{};
    }
}

TEST_F(RoutineHostTest, StopEndsTheRoutineWithoutRunningMoreOfIt) {
    for (const int stopAfterPasses : {0, 1, 2}) {
        SCOPED_TRACE(stopAfterPasses);
        Trace local;
        RoutineHost h;
        const RoutineHandle handle = h.Start(MarksAroundFrames(local, 5));
        for (int pass = 1; pass <= stopAfterPasses; ++pass) {
            local.pass = pass;
            h.Step();
        }
        h.Stop(handle);
        EXPECT_FALSE(h.IsRunning(handle));
        const std::size_t linesAtStop = local.lines.size();
        for (int i = 0; i < 3; ++i) h.Step();
        EXPECT_EQ(local.lines.size(), linesAtStop);
        EXPECT_EQ(local.lines.back(), "r freed@" + std::to_string(stopAfterPasses));
        EXPECT_EQ(static_cast<int>(local.lines.size()), stopAfterPasses + 2);
    }
}

Routine StopsItself(Trace& trace, RoutineHost& host, const RoutineHandle* self, int how) {
    const Guard guard{&trace, "self"};
    co_await NextFrame{};
    host.Stop(*self);
    trace.Mark("after stop");
    // Whatever the next wait is, it must not return.
    switch (how) {
        case 0:
            co_await NextFrame{};
            break;
        case 1:
            co_await RoutineHandle{};
            break;
        case 2:
            co_await Routine{};
            break;
        default:
            co_await Frames(trace, "nested", 0);
            break;
    }
    trace.Mark("never");
}

TEST_F(RoutineHostTest, RoutineStoppingItselfEndsAtItsNextWait) {
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        Trace local;
        RoutineHost h;
        RoutineHandle self;
        self = h.Start(StopsItself(local, h, &self, how));
        local.pass = 1;
        h.Step();
        EXPECT_EQ(local.lines, (Lines{"after stop@1", "self freed@1"}));
        EXPECT_FALSE(h.IsRunning(self));
        EXPECT_EQ(h.RunningCount(), 0u);
    }
}

Routine StopsItsStarter(Trace& trace, RoutineHost& host, const RoutineHandle* starter) {
    host.Stop(*starter);
    trace.Mark(host.IsRunning(*starter) ? "starter running" : "starter stopped");
    co_await NextFrame{};
    trace.Mark("stopper later");
}

Routine StartsItsStopper(Trace& trace, RoutineHost& host, const RoutineHandle* self) {
    const Guard guard{&trace, "starter"};
    co_await NextFrame{};
    host.Start(StopsItsStarter(trace, host, self));
    trace.Mark("starter after start");
    co_await NextFrame{};
    trace.Mark("starter never");
}

TEST_F(RoutineHostTest, StoppingARoutineUpTheCallChainIsSafe) {
    RoutineHandle starter;
    starter = host.Start(StartsItsStopper(trace, host, &starter));
    StepPasses(3);
    EXPECT_EQ(trace.lines,
              (Lines{"starter stopped@1", "starter after start@1", "starter freed@1", "stopper later@2"}));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineHostTest, StoppingAnEmptyOrEndedHandleDoesNothing) {
    const RoutineHandle ended = host.Start(Frames(trace, "t", 0));
    const RoutineHandle running = host.Start(Forever(trace, "f"));
    host.Stop(RoutineHandle{});
    host.Stop(ended);
    EXPECT_TRUE(host.IsRunning(running));
    EXPECT_EQ(host.RunningCount(), 1u);
}

TEST_F(RoutineHostTest, FailingRoutineIsLoggedAndTheRestOfThePassRuns) {
    const LogCapture capture;
    host.Start(Forever(trace, "before"));
    RoutineHandle failing = host.Start(Throws(trace, "bad", 1));
    host.Start(WaitFor(trace, "w", &failing));
    host.Start(Forever(trace, "after"));
    trace.lines.clear();

    EXPECT_NO_THROW(StepPasses(1));

    EXPECT_EQ(trace.lines, (Lines{"before@1", "w resumed@1", "after@1"}));
    EXPECT_FALSE(host.IsRunning(failing));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: bad broke"));
    EXPECT_EQ(host.RunningCount(), 2u);
}

TEST_F(RoutineHostTest, FailureInsideStartDoesNotThrow) {
    const LogCapture capture;
    RoutineHandle handle;
    EXPECT_NO_THROW(handle = host.Start(Throws(trace, "bad", 0)));
    EXPECT_FALSE(host.IsRunning(handle));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: bad broke"));
}

Routine ThrowsNonStandard() {
    co_await NextFrame{};
    throw 42;
}

TEST_F(RoutineHostTest, FailureWithoutAMessageIsStillLogged) {
    const LogCapture capture;
    host.Start(ThrowsNonStandard());
    StepPasses(1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine failed: unknown exception"));
}

TEST_F(RoutineHostTest, StopAllOwnedByStopsOnlyThatOwnersRoutines) {
    const int ownerA = 0;
    const int ownerB = 0;
    const RoutineHandle a1 = host.Start(Forever(trace, "a1"), &ownerA);
    const RoutineHandle b = host.Start(Forever(trace, "b"), &ownerB);
    const RoutineHandle a2 = host.Start(Forever(trace, "a2"), &ownerA);
    const RoutineHandle unowned = host.Start(Forever(trace, "u"));

    host.StopAllOwnedBy(&ownerA);
    EXPECT_FALSE(host.IsRunning(a1));
    EXPECT_FALSE(host.IsRunning(a2));
    EXPECT_TRUE(host.IsRunning(b));
    EXPECT_TRUE(host.IsRunning(unowned));

    host.StopAllOwnedBy(nullptr);
    EXPECT_TRUE(host.IsRunning(unowned));
    EXPECT_EQ(host.RunningCount(), 2u);

    trace.lines.clear();
    StepPasses(1);
    EXPECT_EQ(trace.lines, (Lines{"b@1", "u@1"}));
}

Routine StopsEverything(RoutineHost& host) {
    co_await NextFrame{};
    host.StopAll();
}

TEST_F(RoutineHostTest, StopAllFromInsideARoutineStopsEveryRoutine) {
    host.Start(Forever(trace, "a"));
    const RoutineHandle stopper = host.Start(StopsEverything(host));
    host.Start(Forever(trace, "b"));
    trace.lines.clear();
    StepPasses(2);
    EXPECT_EQ(trace.lines, (Lines{"a@1", "a freed@1", "b freed@1"}));
    EXPECT_FALSE(host.IsRunning(stopper));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(RoutineHostTest, StaleHandleReadsNotRunningAfterItsSlotIsReused) {
    const RoutineHandle first = host.Start(Frames(trace, "first", 1));
    StepPasses(1);
    const RoutineHandle second = host.Start(Forever(trace, "second"));

    ASSERT_EQ(second.Id(), first.Id());
    EXPECT_NE(second, first);
    EXPECT_FALSE(host.IsRunning(first));
    EXPECT_TRUE(host.IsRunning(second));

    host.Stop(first);
    EXPECT_TRUE(host.IsRunning(second));

    RoutineHandle stale = first;
    host.Start(WaitFor(trace, "w", &stale));
    EXPECT_EQ(trace.lines.back(), "w resumed@1");
}

Routine LivesFor(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

TEST_F(RoutineHostTest, SlotStorageStaysBoundedOverManyRoutines) {
    RoutineHost h(8);
    const std::size_t initialCapacity = h.SlotCapacity();
    int started = 0;
    while (started < 100000) {
        // A mix of lifetimes, ending inside Start or some passes later: at most 7 alive at once.
        for (int i = 0; i < 7; ++i, ++started) h.Start(LivesFor(started % 4));
        h.Step();
        h.Step();
        h.Step();
        EXPECT_EQ(h.RunningCount(), 0u);
    }
    EXPECT_EQ(h.SlotCapacity(), initialCapacity);
}

TEST_F(RoutineHostTest, DestroyingTheHostFreesTheFramesOfItsRoutines) {
    auto host2 = std::make_unique<RoutineHost>();
    host2->Start(Forever(trace, "a"));
    host2->Start(Parent(trace, 5));
    trace.lines.clear();
    host2.reset();
    EXPECT_EQ(trace.lines, (Lines{"a freed@0", "child freed@0"}));
}

}  // namespace
}  // namespace engine
