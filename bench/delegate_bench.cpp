// Callback lists: invoking the engine's delegate and the framework's invocation list, and
// registering and removing listeners. Each reports heap allocations per operation ("allocs/op").

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <cstddef>

#include "framework/message/Callback.h"
#include "framework/message/InvocationList.h"
#include "platform/core/Delegate.h"

namespace {

using crowdbus::support::AllocationCount;

// The three benchmarks that use this count keep exactly this many listeners registered, so one
// invoke operation means eight calls, not one.
constexpr int kListeners = 8;

struct Sink {
    long total = 0;
    void On(int value) { total += value; }
};

// Takes the raw total for the whole timed loop; kAvgIterations makes the library divide it by the
// iteration count, so 50 allocations over 100 iterations show as 0.5.
void ReportAllocations(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_DelegateInvoke(benchmark::State& state) {
    engine::Delegate<int> delegate;
    long total = 0;
    // Capturing i by value gives each listener its own addend: one Invoke(1) adds 8 * 1 + (0 + ...
    // + 7) = 36 to total.
    for (int i = 0; i < kListeners; ++i) delegate.Add([&total, i](int v) { total += v + i; });
    // Read after the listeners are in place, so registering them is not charged to the
    // invocations.
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        delegate.Invoke(1);
        benchmark::DoNotOptimize(total);
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_DelegateInvoke);

void BM_DelegateAddRemove(benchmark::State& state) {
    engine::Delegate<int> delegate;
    long total = 0;
    for (int i = 0; i < kListeners; ++i) delegate.Add([&total](int v) { total += v; });
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        // The token is the only handle for removing this lambda; removing it in the same iteration
        // brings the list back to eight listeners.
        const int token = delegate.Add([&total](int v) { total -= v; });
        benchmark::DoNotOptimize(delegate.Remove(token));
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_DelegateAddRemove);

void BM_InvocationListInvoke(benchmark::State& state) {
    MOLVE::Message::InvocationList<int> list;
    Sink sinks[kListeners];
    // Iterates by reference because the callback is bound to the sink's address, which must be
    // that of the array element.
    for (Sink& sink : sinks) list.Add(MOLVE::Message::Callback<int>(&sink, &Sink::On));
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        list.Invoke(1);
        benchmark::DoNotOptimize(sinks[0].total);
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_InvocationListInvoke);

void BM_InvocationListAddRemove(benchmark::State& state) {
    MOLVE::Message::InvocationList<int> list;
    // The spare sink gives the callback added and removed below a target that none of the eight
    // resident callbacks share.
    Sink sinks[kListeners + 1];
    for (int i = 0; i < kListeners; ++i) list.Add(MOLVE::Message::Callback<int>(&sinks[i], &Sink::On));
    // Built once before the count is read, so the loop measures only the list's work.
    const MOLVE::Message::Callback<int> extra(&sinks[kListeners], &Sink::On);
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        list.Add(extra);
        benchmark::DoNotOptimize(list.Remove(extra));
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_InvocationListAddRemove);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
