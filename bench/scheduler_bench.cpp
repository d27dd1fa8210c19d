// One pass of the stepped scheduler over 1,000 timers: time per pass and heap allocations per pass
// (global operator new is counted below). Steady-state passes must allocate nothing.
#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"

namespace {

using crowdbus::support::g_Allocations;

using MOLVE::Coroutine::CoroutineManager;

constexpr int kTimers = 1000;

void DropAll() {
    CoroutineManager::Instance()->StopAll();
    CoroutineManager::Instance()->UpdateCoroutine();
}

template <typename Fill>
void RunPasses(benchmark::State& state, Fill fill) {
    DropAll();
    fill();
    CoroutineManager& manager = *CoroutineManager::Instance();
    manager.UpdateCoroutine();  // every timer takes its first step and parks
    const std::uint64_t before = g_Allocations;
    for (auto _ : state) manager.UpdateCoroutine();
    const std::uint64_t allocations = g_Allocations - before;
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["timers"] = static_cast<double>(manager.Count());
    DropAll();
}

// Every timer waits the whole time (a delay far longer than the run).
void BM_PassOverWaitingTimers(benchmark::State& state) {
    RunPasses(state, [] {
        for (int i = 0; i < kTimers; ++i)
            TimeHelp::Delay(
                nullptr, [] {}, 1.0e6f);
    });
}
BENCHMARK(BM_PassOverWaitingTimers);

// Endless repeats with intervals of 1 to 50 steps, so that about 90 of them act in each pass.
void BM_PassOverRepeatingTimers(benchmark::State& state) {
    static int calls = 0;
    RunPasses(state, [] {
        for (int i = 0; i < kTimers; ++i) {
            TimeHelp::Repeat(
                nullptr, [] { ++calls; }, true, 0.02f * static_cast<float>(1 + i % 50));
        }
    });
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_PassOverRepeatingTimers);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
