// One dispatcher pass over 1,000 registrations: time per pass and allocations per pass (must be 0).

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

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

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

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

std::size_t Allocations() {
    return g_Allocations.load(std::memory_order_relaxed);
}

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

CROWDBUS_BENCHMARK_MAIN()
