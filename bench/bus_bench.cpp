// The bus at full size with a full load (96 seats + 82 extra places) as loose bodies inside its
// walls, stepped the way a level steps it. Counters: the median fixed step ("median_ms") and the
// bodies still awake at the end ("awake").
//
//   bus_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include "BenchMain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "economy/UpgradeManager.h"
#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "runner/PlayerController.h"

namespace {

using Korvane::Runner::PlayerController;

// A world with the real bus template at full size and `load` passengers just boarded.
struct LoadedBus {
    std::unique_ptr<engine::World> world;
    PlayerController* player = nullptr;

    explicit LoadedBus(int load) {
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "crowdbus-bus-bench";
        std::filesystem::create_directories(data);
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = data.string();
        // The generator is the world's: seeded once the world exists.
        world = std::make_unique<engine::World>(config);
        engine::Random::InitState(1234u);
        MOLVE::Manager::UpdateManager::Instance();
        auto* upgrades = MOLVE::Manager::UpgradeManager::Instance();
        upgrades->Get(MOLVE::Manager::UpgradeType::Width)->Setvalue(1.0f);
        upgrades->Get(MOLVE::Manager::UpgradeType::Length)->Setvalue(1.0f);
        engine::GameObject* original = engine::Resources::LoadTemplate("Prefabs/Bus");
        if (original == nullptr) return;
        player = engine::Instantiate(*original)->GetComponent<PlayerController>();
        world->StepFrames(30);  // started, sized, scale animation done
        PassengerContainer* store = player->Container();
        auto* pool = MOLVE::Manager::ObjectPool::Instance();
        for (int i = 0; i < load; ++i) {
            Passenger* p = pool->Instantiate<Passenger>("Prefabs/Passenger");
            if (p == nullptr) break;
            p->transform().SetPosition({0, 0, 50});
            store->AddPassenger(*p);
        }
    }
};

template <typename Step>
double MedianMs(int steps, Step&& step) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

constexpr int kFullLoad = 96 + 82;

// The 100 fixed steps right after a full load boarded: everything awake and settling.
void BM_FullBusSettling(benchmark::State& state) {
    double median = 0;
    std::size_t awake = 0;
    int boarded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadedBus bus(kFullLoad);
        boarded = bus.player->Container()->PassengerCount();
        auto& physics = engine::PhysicsSystem::Current();
        state.ResumeTiming();
        median = MedianMs(100, [&] { physics.OnFixedStep(engine::Time::kFixedDeltaTime); });
        awake = physics.AwakeBodyCount();
        state.PauseTiming();
        bus.world.reset();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median;
    state.counters["awake"] = static_cast<double>(awake);
    state.counters["aboard"] = boarded;
}
BENCHMARK(BM_FullBusSettling)->Unit(benchmark::kMillisecond)->Iterations(3);

// Driving with a settled full load: whole frames (bus movement, the store's keep-inside pass,
// physics), reported per 0.02 s physics step.
void BM_FullBusDriving(benchmark::State& state) {
    LoadedBus bus(kFullLoad);
    auto& physics = engine::PhysicsSystem::Current();
    bus.world->StepFrames(240);  // settle
    bus.player->SetMaxXPosition(8);
    bus.player->moveable = true;
    double median = 0;
    for (auto _ : state) {
        median = MedianMs(300, [&] {
            bus.player->transform().SetPosition(bus.player->transform().Position() +
                                                engine::Vector3{0, 0, 0.2f});
            physics.OnFixedStep(engine::Time::kFixedDeltaTime);
        });
    }
    state.counters["median_ms"] = median;
    state.counters["awake"] = static_cast<double>(physics.AwakeBodyCount());
    state.counters["aboard"] = bus.player->Container()->PassengerCount();
}
BENCHMARK(BM_FullBusDriving)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
