// This file replaces the global allocator to count allocations; GCC cannot see that the
// replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "TimerTestSupport.h"
#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"

namespace {

std::size_t g_Allocations = 0;

using timertest::TimerTest;

TEST_F(TimerTest, PassesOverParkedAndActingTimersAllocateNothing) {
    int calls = 0;
    for (int i = 0; i < 200; ++i) {
        TimeHelp::Delay(this, [&calls] { ++calls; }, 0.02f * static_cast<float>(i));
        TimeHelp::Repeat(this, [&calls] { ++calls; }, true, 0.02f * static_cast<float>(i % 7));
    }
    Step();
    const std::size_t before = g_Allocations;
    Step(100);
    EXPECT_EQ(g_Allocations - before, 0u);
    EXPECT_GT(calls, 200);
}

}  // namespace

void* operator new(std::size_t size) {
    ++g_Allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
