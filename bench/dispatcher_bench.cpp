// One dispatcher pass over 1,000 registrations: time per pass and allocations per pass (must be 0).

// This file replaces the global allocator to count allocations; GCC cannot see that the
// replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "framework/update/IUpdate.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

// Counts every allocation of this program. The other forms of new and delete forward to these. Kept
// out of line so the optimiser cannot pair the free() below with a new at a call site.
namespace {
std::atomic<std::size_t> g_Allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using MOLVE::Manager::IUpdate;
using MOLVE::Manager::UpdateManager;
using MOLVE::Manager::UpdateMode;

constexpr int kRegistrations = 1000;

class Counter : public IUpdate {
public:
    void GameUpdate() override { benchmark::DoNotOptimize(++ticks); }
    long ticks = 0;
};

class CountingComponent : public engine::Component, public IUpdate {
public:
    void GameUpdate() override { benchmark::DoNotOptimize(++ticks); }
    long ticks = 0;
};

std::size_t Allocations() { return g_Allocations.load(std::memory_order_relaxed); }

// Runs passes of one phase and reports allocations per pass; any allocation fails the benchmark.
void RunPasses(benchmark::State& state, UpdateManager& manager) {
    const std::size_t probe = Allocations();
    void* volatile memory = ::operator new(16);  // a zero below means something only if this counts
    ::operator delete(memory);
    if (Allocations() == probe) {
        state.SkipWithError("the allocation counter is not in effect");
        return;
    }
    manager.Update(UpdateMode::Update);  // warm: nothing should be lazily made in a pass anyway
    const std::size_t before = Allocations();
    for (auto _ : state) manager.Update(UpdateMode::Update);
    const std::size_t made = Allocations() - before;
    const auto passes = static_cast<double>(state.iterations());
    state.counters["allocs_per_pass"] = static_cast<double>(made) / passes;
    state.counters["registrations"] = kRegistrations;
    if (made != 0) state.SkipWithError("a dispatcher pass allocated");
}

void BM_PlainPass(benchmark::State& state) {
    engine::World world;
    UpdateManager* manager = UpdateManager::Instance();
    std::vector<Counter> counters(kRegistrations);
    for (Counter& c : counters) manager->Regist(&c);
    RunPasses(state, *manager);
}
BENCHMARK(BM_PlainPass);

// Registrants that are components: each call is preceded by the liveness check of its object.
void BM_ComponentPass(benchmark::State& state) {
    engine::World world;
    UpdateManager* manager = UpdateManager::Instance();
    for (int i = 0; i < kRegistrations; ++i)
        manager->Regist(engine::GameObject::Create("Registrant")->AddComponent<CountingComponent>());
    RunPasses(state, *manager);
}
BENCHMARK(BM_ComponentPass);

// Interval registrations that are due on every pass (a negative interval), so each one is called.
void BM_IntervalPass(benchmark::State& state) {
    engine::World world;
    UpdateManager* manager = UpdateManager::Instance();
    std::vector<Counter> counters(kRegistrations);
    for (Counter& c : counters) manager->Regist(&c, -1.0f);
    RunPasses(state, *manager);
}
BENCHMARK(BM_IntervalPass);

}  // namespace

BENCHMARK_MAIN();
