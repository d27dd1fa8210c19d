/*
 * Checks what happens to a timer when the object it is tied to is destroyed. Wrapping the object
 * in TimeHelp::Owner ties the callbacks to its life; passing it bare does not. Once a tied owner
 * is gone, delays and counted repeats run silently to their normal end, while conditional repeats
 * and waits stop at their next test. Each event is recorded as a name and the step it ran in, so
 * an expectation such as act@6 fixes both the order and the timing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TimerTestSupport.h"
#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class OwnedTimerTest : public timertest::TimerTest {
protected:
    // Frees the owner at once, so touching it afterwards would be a use after free.
    static void Kill(engine::GameObject* owner) { engine::DestroyImmediate(owner); }

    // A raw pointer, because most tests destroy the object halfway through. It is set after the
    // TimerTest base has been constructed.
    engine::GameObject* owner = engine::GameObject::Create("Owner");
};

TEST_F(OwnedTimerTest, DelayedActionIsSkippedOnceItsOwnerIsGoneButTheTimerKeepsItsSchedule) {
    const int id = TimeHelp::Delay(
        TimeHelp::Owner(owner),
        [this, target = owner] {
            // Dereferences the raw pointer on purpose: if the action ran after Kill, it would
            // touch freed memory as well as record an event.
            target->SetName("touched");
            Mark("act");
        },
        0.1f);
    Step(3);
    Kill(owner);
    // The finish step is the same as with a living owner: one first step plus five of waiting for
    // 0.1 s.
    EXPECT_EQ(StepWhenFinished(id), 6);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(OwnedTimerTest, DisabledOwnerStillGetsItsAction) {
    TimeHelp::Delay(TimeHelp::Owner(owner), [this] { Mark("act"); });
    owner->SetActive(false);
    Step(2);
    EXPECT_THAT(events, ElementsAre("act@2"));
}

TEST_F(OwnedTimerTest, OwnerWhoseSlotWasReusedCountsAsGone) {
    TimeHelp::Delay(
        TimeHelp::Owner(owner), [this] { Mark("act"); }, 0.1f);
    // Keeps the low 32 bits of the instance ID, which the test compares as the slot number.
    const auto slotOf = [](const engine::Object* object) {
        return static_cast<std::uint32_t>(object->InstanceId());
    };
    const std::uint32_t slot = slotOf(owner);
    Kill(owner);
    engine::GameObject* successor = engine::GameObject::Create("Successor");
    // If the successor landed in another slot, the test would pass without trying the reuse, so
    // this is a fatal precondition.
    ASSERT_EQ(slotOf(successor), slot) << "the test needs the freed slot to be taken again";
    Step(10);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(OwnedTimerTest, CountedRepeatStopsCallingButFinishesOnTime) {
    const int id = TimeHelp::Repeat(
        TimeHelp::Owner(owner), [this](int n) { Mark(std::to_string(n)); }, 4);
    Step(2);
    Kill(owner);
    // Four calls take steps 1 to 4 and the finish comes at step 5, although the last two calls are
    // skipped.
    EXPECT_EQ(StepWhenFinished(id), 5);
    EXPECT_THAT(events, ElementsAre("4@1", "3@2"));
}

TEST_F(OwnedTimerTest, ConditionalFormsEndAtTheirNextTestOnceTheOwnerIsGone) {
    int conditionCalls = 0;
    const int conditional = TimeHelp::Repeat(
        TimeHelp::Owner(owner), [this] { Mark("cond"); },
        [&conditionCalls] {
            ++conditionCalls;
            return true;
        });
    const int forever = TimeHelp::Repeat(
        TimeHelp::Owner(owner), [this] { Mark("const"); }, true);
    int waitCalls = 0;
    const int waiting = TimeHelp::Wait(TimeHelp::Owner(owner), [&waitCalls] {
        ++waitCalls;
        return false;
    });
    Step(2);
    Kill(owner);
    Step();
    EXPECT_FALSE(TimeHelp::IsRunning(conditional));
    EXPECT_FALSE(TimeHelp::IsRunning(forever));
    EXPECT_FALSE(TimeHelp::IsRunning(waiting));
    // Step 3 ends the repeat without asking its condition again, so the owner is checked first.
    // The wait was asked once, at step 2, because it does not test in its first step.
    EXPECT_EQ(conditionCalls, 2);
    EXPECT_EQ(waitCalls, 1);
    EXPECT_THAT(events, ElementsAre("cond@1", "const@1", "cond@2", "const@2"));
}

TEST_F(OwnedTimerTest, EndActionIsSkippedOnceItsOwnerIsGoneAndReleasesTheId) {
    // The watched timer belongs to the test and lives on; only the end action is tied to the
    // owner.
    const int id = TimeHelp::Delay(this, nullptr, 0.1f);
    TimeHelp::End(id, TimeHelp::Owner(owner), [this] { Mark("end"); });
    Step(2);
    Kill(owner);
    Step(10);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(TimeHelp::PendingEndCount(), 0u);
    // Getting the same number back shows that the skipped end action no longer holds the ID.
    EXPECT_EQ(TimeHelp::Delay(this, nullptr), id);
}

TEST_F(OwnedTimerTest, PlainFormRunsOnAfterItsStarterIsDestroyed) {
    TimeHelp::Delay(
        owner, [this] { Mark("act"); }, 0.1f);
    Kill(owner);
    Step(6);
    EXPECT_THAT(events, ElementsAre("act@6"));
}

// Stands in for the update dispatcher: one scheduler pass per engine frame.
class SchedulerPass final : public engine::EngineSystem {
public:
    void OnUpdate(float) override { MOLVE::Coroutine::CoroutineManager::Instance()->UpdateCoroutine(); }
};

TEST_F(OwnedTimerTest, OneSecondTakesFiftyOneFramesWhateverTheFrameRate) {
    SchedulerPass pass;
    world.AddSystem(&pass);
    int firedAtFrame = -1;
    int frame = 0;
    TimeHelp::Delay(
        TimeHelp::Owner(owner), [&] { firedAtFrame = frame; }, 1.0f);
    world.StepUntil(
        [&] {
            // The predicate does the counting. For the first frame to be number 1, it has to run
            // before that frame's update.
            ++frame;
            return firedAtFrame >= 0;
        },
        200);
    // The world was given a pointer to a local object, which is destroyed before the fixture's
    // world, so it is unregistered here.
    world.RemoveSystem(&pass);
    // Frame 1 is the timer's first step; 51 steps of waiting follow.
    EXPECT_EQ(firedAtFrame, 52);
}

}  // namespace
