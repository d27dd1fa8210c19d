// This file replaces the global allocator to count allocations; GCC cannot see that the
// replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/RoutineHost.h"

// Counts every allocation of this test program, so a Step() pass can be shown to make none. The other
// forms of operator new and delete forward to these by default. Kept out of line: inlined, the optimiser
// pairs the free() below with the operator new at the call site and reports a mismatch.
namespace {
std::atomic<std::size_t> g_Allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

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
