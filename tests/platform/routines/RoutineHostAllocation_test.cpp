#include <gtest/gtest.h>
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/RoutineHost.h"

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

namespace engine {
namespace {

std::size_t Allocations() {
    return g_Allocations.load(std::memory_order_relaxed);
}

Routine Ticks(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

Routine Polls(const bool& gate, int& hits) {
    for (;;) {
        co_await WaitUntil{[&gate] { return gate; }};
        ++hits;
        co_await NextFrame{};
    }
}

Routine LivesFor(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

Routine OutlivesTarget(RoutineHandle target, int& released) {
    co_await target;
    ++released;
    for (;;) co_await NextFrame{};
}

TEST(RoutineHostAllocation, CounterSeesAllocations) {
    const std::size_t before = Allocations();
    void* volatile memory = ::operator new(16);
    ::operator delete(memory);
    EXPECT_EQ(Allocations(), before + 1);
}

TEST(RoutineHostAllocation, StepAllocatesNothingInSteadyState) {
    constexpr int kPairs = 24;
    RoutineHost host(128);
    int ticks = 0;
    int hits = 0;
    int released = 0;
    bool gate = false;
    for (int i = 0; i < 16; ++i) host.Start(Ticks(ticks));
    for (int i = 0; i < 8; ++i) host.Start(Polls(gate, hits));
    // Targets end one per pass inside the measured window, releasing their waiters and freeing their
    // frames and slots.
    for (int i = 0; i < kPairs; ++i) {
        const RoutineHandle target = host.Start(LivesFor(3 + i));
        host.Start(OutlivesTarget(target, released));
        if (i % 2 == 0) host.Start(OutlivesTarget(target, released));
    }
    host.Step();
    host.Step();

    const std::size_t before = Allocations();
    for (int pass = 0; pass < kPairs + 4; ++pass) {
        gate = pass % 3 == 0;
        host.Step();
    }
    const std::size_t allocated = Allocations() - before;

    EXPECT_EQ(allocated, 0u);
    // The window really exercised every kind of wait.
    EXPECT_EQ(released, kPairs + kPairs / 2);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(ticks, 16 * (kPairs + 7));
}

}  // namespace
}  // namespace engine
