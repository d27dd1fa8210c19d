// Physics step costs: the bus's load of 180 passengers as loose bodies inside its walls (spheres
// and capsules, the engine's tuned settings against the physics library's own defaults), and the
// bus's contact box driving through a road of trigger zones. Counters: the median fixed step
// ("median_ms"), heap blocks per step taken through operator new ("allocs/step") and by the physics
// library's own allocator ("lib_allocs/step").
//
//   physics_bench --benchmark_filter=Passengers --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

namespace physicsbench {

// Counts the contacts it hears, so dispatch does the virtual calls a game's handlers get.
class ContactCounter : public engine::Component {
public:
    int heard = 0;
    void OnTriggerEnter(engine::Collider&) override { ++heard; }
    void OnTriggerStay(engine::Collider&) override { ++heard; }
    void OnTriggerExit(engine::Collider&) override { ++heard; }
};

}  // namespace physicsbench

namespace {

using engine::GameObject;
using engine::Vector3;

enum class Settings { Tuned, LibraryDefaults };
enum class Shape { Sphere, Capsule };

engine::PhysicsSettings SettingsFor(Settings which) {
    return which == Settings::Tuned ? engine::PhysicsSettings{} : engine::PhysicsSettings::LibraryDefaults();
}

std::string Label(Shape shape, Settings settings) {
    return std::string(shape == Shape::Sphere ? "spheres" : "capsules") + ", " +
           (settings == Settings::Tuned ? "tuned" : "library defaults");
}

// Times `steps` calls of `step` one by one and reports their median and allocation counters.
template <typename Step>
void Measure(benchmark::State& state, Step&& step) {
    std::vector<double> samples;
    samples.reserve(1 << 16);
    std::size_t allocations = 0;
    std::size_t libraryAllocations = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        const std::size_t before = g_Allocations.load(std::memory_order_relaxed);
        const std::size_t libraryBefore = engine::PhysicsSystem::LibraryAllocationCount();
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        libraryAllocations += engine::PhysicsSystem::LibraryAllocationCount() - libraryBefore;
        ++steps;
        if (samples.size() < samples.capacity())
            samples.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(samples.begin(), samples.end());
    const double n = static_cast<double>(std::max<std::size_t>(steps, 1));
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["allocs/step"] = static_cast<double>(allocations) / n;
    state.counters["lib_allocs/step"] = static_cast<double>(libraryAllocations) / n;
}

// The bus at full size: 3 x 5.5 inside, 2 high, walled on six sides by static volumes of the bus
// object, with its passengers as small bodies under it.
GameObject* MakeBus(int passengers, Shape shape) {
    GameObject* bus = GameObject::Create("Bus");
    const Vector3 inside(3.0f, 2.0f, 5.5f);
    const float wall = 0.2f;
    const struct {
        Vector3 centre;
        Vector3 size;
    } walls[] = {
        {{0, -wall / 2, 0}, {inside.x + 2 * wall, wall, inside.z + 2 * wall}},
        {{-(inside.x + wall) / 2, inside.y / 2, 0}, {wall, inside.y, inside.z}},
        {{(inside.x + wall) / 2, inside.y / 2, 0}, {wall, inside.y, inside.z}},
        {{0, inside.y / 2, -(inside.z + wall) / 2}, {inside.x, inside.y, wall}},
        {{0, inside.y / 2, (inside.z + wall) / 2}, {inside.x, inside.y, wall}},
        {{0, inside.y + wall / 2, 0}, {inside.x + 2 * wall, wall, inside.z + 2 * wall}},
    };
    for (const auto& w : walls) {
        auto* box = bus->AddComponent<engine::BoxCollider>();
        box->SetCenter(w.centre);
        box->SetSize(w.size);
    }
    // Passengers stand 0.2 apart in radius, in layers, as the bus's store seats them.
    for (int i = 0; i < passengers; ++i) {
        GameObject* p = GameObject::Create("Passenger", &bus->transform());
        const int column = i % 7;
        const int row = (i / 7) % 13;
        const int layer = i / 91;
        p->transform().SetLocalPosition(
            Vector3(-1.2f + 0.4f * static_cast<float>(column) + engine::Random::Range(-0.02f, 0.02f),
                    0.35f + 0.7f * static_cast<float>(layer), -2.4f + 0.4f * static_cast<float>(row)));
        if (shape == Shape::Sphere) {
            p->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        } else {
            auto* capsule = p->AddComponent<engine::CapsuleCollider>();
            capsule->SetRadius(0.2f);
            capsule->SetHeight(0.7f);
        }
        p->AddComponent<engine::Rigidbody>();
    }
    return bus;
}

const auto kShapesAndSettings = {
    std::vector<std::int64_t>{static_cast<int>(Shape::Sphere), static_cast<int>(Shape::Capsule)},
    std::vector<std::int64_t>{static_cast<int>(Settings::Tuned),
                              static_cast<int>(Settings::LibraryDefaults)}};

// 180 passengers piled in a standing bus with sleeping switched off: every body is simulated in
// every step, the worst case (just after boarding, a bulge, a throw-out).
void BM_PassengersAwake(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto shape = static_cast<Shape>(state.range(0));
    const auto settings = static_cast<Settings>(state.range(1));
    engine::World world;
    engine::PhysicsSettings tuning = SettingsFor(settings);
    tuning.sleepLinearThreshold = 0;
    tuning.sleepAngularThreshold = 0;
    engine::Physics::SetSettings(tuning);
    MakeBus(180, shape);
    engine::PhysicsSystem& physics = engine::PhysicsSystem::Current();
    const auto step = [&] { physics.OnFixedStep(engine::Time::kFixedDeltaTime); };
    for (int i = 0; i < 150; ++i) step();  // settled into a pile
    Measure(state, step);
    state.counters["awake"] = static_cast<double>(physics.AwakeBodyCount());
    state.SetLabel(Label(shape, settings));
}
BENCHMARK(BM_PassengersAwake)->ArgsProduct(kShapesAndSettings)->Unit(benchmark::kMillisecond);

// The first 4 s after 180 passengers are dropped into the driving bus (12 units/s): the pile
// settles and falls asleep, which is what the sleeping thresholds decide. One iteration is one
// fresh run of 200 steps; the counters are per step.
void BM_PassengersBoarding(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto shape = static_cast<Shape>(state.range(0));
    const auto settings = static_cast<Settings>(state.range(1));
    constexpr int kSteps = 200;
    std::vector<double> samples;
    double total = 0;
    double asleepAt = 0;
    int runs = 0;
    for (auto _ : state) {
        engine::World world;
        engine::Physics::SetSettings(SettingsFor(settings));
        GameObject* bus = MakeBus(180, shape);
        engine::PhysicsSystem& physics = engine::PhysicsSystem::Current();
        double run = 0;
        int firstAsleep = kSteps;
        for (int i = 0; i < kSteps; ++i) {
            bus->transform().Translate(Vector3(0, 0, 12.0f * engine::Time::kFixedDeltaTime));
            const auto start = std::chrono::steady_clock::now();
            physics.OnFixedStep(engine::Time::kFixedDeltaTime);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            samples.push_back(ms);
            run += ms;
            if (firstAsleep == kSteps && physics.AwakeBodyCount() == 0) firstAsleep = i + 1;
        }
        state.SetIterationTime(run / 1000.0);
        total += run;
        asleepAt += static_cast<float>(firstAsleep) * engine::Time::kFixedDeltaTime;
        ++runs;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["mean_ms"] = runs == 0 ? 0.0 : total / (runs * kSteps);
    state.counters["asleep_after_s"] = runs == 0 ? 0.0 : asleepAt / runs;
    state.SetLabel(Label(shape, settings));
}
BENCHMARK(BM_PassengersBoarding)
    ->ArgsProduct(kShapesAndSettings)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Once settled, the load rides along asleep: what the driving bus costs most of the time.
void BM_PassengersSettledInDrivingBus(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto shape = static_cast<Shape>(state.range(0));
    const auto settings = static_cast<Settings>(state.range(1));
    engine::World world;
    engine::Physics::SetSettings(SettingsFor(settings));
    GameObject* bus = MakeBus(180, shape);
    engine::PhysicsSystem& physics = engine::PhysicsSystem::Current();
    const auto step = [&] {
        bus->transform().Translate(Vector3(0, 0, 12.0f * engine::Time::kFixedDeltaTime));
        physics.OnFixedStep(engine::Time::kFixedDeltaTime);
    };
    for (int i = 0; i < 300; ++i) step();
    Measure(state, step);
    state.counters["awake"] = static_cast<double>(physics.AwakeBodyCount());
    state.SetLabel(Label(shape, settings));
}
BENCHMARK(BM_PassengersSettledInDrivingBus)->ArgsProduct(kShapesAndSettings)->Unit(benchmark::kMillisecond);

// 100 trigger zones along the road, 2 units apart, and the bus's contact box driving through
// them (3 x 1 x 5.5, 12 units/s), so a few contacts begin, persist and end every step. Each zone
// has a component that hears its contacts. With range(0) = 1 the zones are stacked on the bus's
// path so all 100 persist at once: the dispatch at its heaviest.
void BM_TriggerZones(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const bool stacked = state.range(0) == 1;
    engine::World world;
    for (int i = 0; i < 100; ++i) {
        GameObject* zone = GameObject::Create("Zone");
        zone->transform().SetPosition(Vector3(0, 0.5f, stacked ? 0.0f : 2.0f * static_cast<float>(i)));
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(3, 1, 1));
        zone->AddComponent<physicsbench::ContactCounter>();
        zone->SetLayer(0);
    }
    GameObject* bus = GameObject::Create("Bus");
    bus->SetLayer(6);
    bus->AddComponent<engine::BoxCollider>()->SetSize(Vector3(3, 1, 5.5f));
    bus->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* counter = bus->AddComponent<physicsbench::ContactCounter>();
    engine::PhysicsSystem& physics = engine::PhysicsSystem::Current();
    const float length = stacked ? 0.0f : 200.0f;
    float z = -5.0f;
    const auto step = [&] {
        z += 12.0f * engine::Time::kFixedDeltaTime;
        if (z > length + 5.0f) z = -5.0f;  // back to the start of the road
        bus->transform().SetPosition(Vector3(0, 0.5f, stacked ? 0.0f : z));
        physics.OnFixedStep(engine::Time::kFixedDeltaTime);
    };
    // Once down the whole road, so every buffer has seen its working size.
    for (int i = 0; i < 1000; ++i) step();
    const int before = counter->heard;
    std::size_t steps = 0;
    Measure(state, [&] {
        step();
        ++steps;
    });
    state.counters["contacts/step"] =
        static_cast<double>(counter->heard - before) / static_cast<double>(std::max<std::size_t>(steps, 1));
    state.SetLabel(stacked ? "100 zones at once" : "road of 100 zones");
}
BENCHMARK(BM_TriggerZones)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
