#include <gtest/gtest.h>
#include "support/CountingAllocator.h"

#include <cstdlib>
#include <new>

#include "TimerTestSupport.h"
#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace {

using crowdbus::support::g_Allocations;

using timertest::TimerTest;

TEST_F(TimerTest, PassesOverParkedAndActingTimersAllocateNothing) {
    int calls = 0;
    for (int i = 0; i < 200; ++i) {
        TimeHelp::Delay(
            this, [&calls] { ++calls; }, 0.02f * static_cast<float>(i));
        TimeHelp::Repeat(
            this, [&calls] { ++calls; }, true, 0.02f * static_cast<float>(i % 7));
    }
    Step();
    const std::size_t before = g_Allocations;
    Step(100);
    EXPECT_EQ(g_Allocations - before, 0u);
    EXPECT_GT(calls, 200);
}

// What the game's timers look like: tied to an owner, capturing two references and a number (more
// than std::function keeps in itself). Once the scheduler has seen this many timers at once,
// starting and finishing them again takes nothing from the heap.
TEST_F(TimerTest, StartingTimersAfterTheFirstRoundAllocatesNothing) {
    engine::GameObject* owner = engine::GameObject::Create("owner");
    engine::Ref<engine::GameObject> first(owner);
    engine::Ref<engine::GameObject> second(owner);
    int calls = 0;
    auto round = [&] {
        for (int i = 0; i < 40; ++i) {
            TimeHelp::Delay(
                TimeHelp::Owner(owner),
                [first, second, i, &calls] {
                    if (first && second && i >= 0) ++calls;
                },
                0.02f * static_cast<float>(i % 5));
            TimeHelp::Repeat(
                TimeHelp::Owner(owner), [first, &calls](std::int32_t) { calls += first ? 1 : 0; }, 3, 0.02f);
            TimeHelp::Wait(TimeHelp::Owner(owner), [second, &calls] { return second && calls > 0; });
        }
        Step(12);
    };
    round();
    const int firstRound = calls;
    const std::size_t before = g_Allocations;
    round();
    round();
    EXPECT_EQ(g_Allocations - before, 0u);
    EXPECT_EQ(firstRound, 40 + 120);
    EXPECT_EQ(calls, 3 * firstRound);
    EXPECT_EQ(MOLVE::Coroutine::CoroutineManager::Instance()->Count(), 0u);
}

}  // namespace
