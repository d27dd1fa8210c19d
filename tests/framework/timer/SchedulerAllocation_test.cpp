#include <gtest/gtest.h>
#include "support/CountingAllocator.h"

#include <cstdlib>
#include <new>

#include "TimerTestSupport.h"
#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"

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

}  // namespace
