// Whole levels played headless, the way the game steps them (1/60 s frames, 0.02 s physics steps):
// a steering bot drives each authored level from the start to the win.
//
// BM_PlayLevel/N        one level; counter "realtime_x" = game seconds simulated per wall second.
// BM_PlayAllLevels      every authored level in turn, each played three times and counted at its
//                       best; "median_realtime_x" over the levels, and the slowest level's figure
//                       as "min_realtime_x"; "median_first_play_x" is the same median of the
//                       first plays alone.
// BM_FullBusWorstFrame  every level driven with the bus at full size and full (96 seats + 82 extra
//                       places) from the start, the level's crowds waiting on the road: the worst
//                       whole frame (gameplay, tweens, timers and physics) as "worst_ms", with
//                       "p99_ms", "median_ms" and how many were aboard at the worst frame. Each
//                       level is played three times and each frame counts at its least time
//                       ("replays_agreed" = 1 when the three plays were frame for frame the same);
//                       the worst single frame of all plays is "worst_single_ms". The first 2 s
//                       after the 178 are put aboard at once (a load no crowd gives in play) are
//                       reported on their own as "settle_worst_ms".
//
//   gameplay_bench --benchmark_filter='All|Worst'

#include <benchmark/benchmark.h>
#include "BenchMain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/road/PassengerGroup.h"
#include "economy/UpgradeManager.h"
#include "flow/events/AbstractGameEvent.h"
#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "runner/GameManager.h"
#include "runner/Gate.h"
#include "runner/LevelDefinition.h"
#include "runner/LevelManager.h"
#include "runner/MulGate.h"
#include "runner/PlayerController.h"
#include "runner/Trap.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korvane::Runner::PlayerController;

constexpr int kLevels = 20;
constexpr int kFullLoad = 96 + 82;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 240;  // a level that takes four game minutes has gone wrong

std::string LevelPath(int n) {
    return (n < 10 ? "Levels/Level0" : "Levels/Level") + std::to_string(n);
}

// Toward the nearest crowd or good gate ahead, away from traps and bad gates.
float ChooseTarget(const PlayerController& bus) {
    const engine::Vector3 at = bus.transform().Position();
    float best = 1e9f;
    float target = at.x;
    for (const auto& ref : Korvane::Runner::LevelManager::Instance()->ActiveSpawnables()) {
        const Korvane::Runner::Spawnable* s = ref.Get();
        if (s == nullptr) continue;
        const engine::Vector3 p = s->transform().Position();
        const float ahead = p.z - at.z;
        if (ahead < 1.0f || ahead > 30.0f || ahead >= best) continue;
        float wanted = 0;
        if (const auto* gate = dynamic_cast<const MOLVE::Game::Gate*>(s)) {
            if (gate->apply) continue;
            const bool good =
                dynamic_cast<const MOLVE::Game::MulGate*>(s) != nullptr ? gate->value > 1 : gate->value > 0;
            wanted = good ? p.x : -p.x;
        } else if (dynamic_cast<const MOLVE::Game::Trap*>(s) != nullptr) {
            wanted = p.x > 0 ? -2.0f : 2.0f;
        } else if (const auto* group = dynamic_cast<const PassengerGroup*>(s)) {
            if (group->Passengers().empty()) continue;
            wanted = p.x;
        } else {
            continue;
        }
        best = ahead;
        target = wanted;
    }
    return target;
}

// One level built in a fresh headless world on the real content, the bus waiting at the start.
struct LevelRun {
    std::unique_ptr<engine::World> world;
    PlayerController* bus = nullptr;

    // With `lengthFactor` above 1 the level's file is played that many times over end to end, on
    // a road that long.
    LevelRun(int level, float busSize, int lengthFactor = 1) {
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "crowdbus-gameplay-bench";
        std::filesystem::create_directories(data);
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = data.string();
        // The generator is the world's: seeded once the world exists.
        world = std::make_unique<engine::World>(config);
        engine::Random::InitState(static_cast<unsigned>(1000 + level));
        MOLVE::Manager::UpdateManager::Instance();
        auto* upgrades = MOLVE::Manager::UpgradeManager::Instance();
        upgrades->Get(MOLVE::Manager::UpgradeType::Width)->Setvalue(busSize);
        upgrades->Get(MOLVE::Manager::UpgradeType::Length)->Setvalue(busSize);
        auto* definition = engine::Resources::Load<Korvane::Runner::LevelDefinition>(LevelPath(level));
        engine::GameObject* busTemplate = engine::Resources::LoadTemplate("Prefabs/Bus");
        if (definition == nullptr || busTemplate == nullptr) return;
        if (lengthFactor > 1) Stretch(*definition, lengthFactor);
        bus = engine::Instantiate(*busTemplate)->GetComponent<PlayerController>();
        auto* manager =
            engine::GameObject::Create("GameManager")->AddComponent<Korvane::Runner::GameManager>();
        manager->m_WinEvent = engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win");
        world->Step();
        manager->LoadLevel(definition);
        world->Step();
    }

    static void Stretch(Korvane::Runner::LevelDefinition& definition, int factor) {
        const std::vector<Korvane::Runner::LevelDefinition::SpawnableObject> once = definition.Spawnables;
        for (int k = 1; k < factor; ++k)
            for (Korvane::Runner::LevelDefinition::SpawnableObject entry : once) {
                entry.Position.z += static_cast<float>(k) * definition.LevelLength;
                definition.Spawnables.push_back(entry);
            }
        definition.LevelLength *= static_cast<float>(factor);
    }

    bool Won() const { return bus->EndForward() && bus->Container()->PassengerCount() == 0; }

    // The finger's work: steer before the end, nothing after it.
    void Steer() const {
        if (bus->EndForward()) return;
        const float max = bus->MaxXPosition();
        const float target = engine::Mathf::Clamp(ChooseTarget(*bus), -max, max);
        bus->SetDeltaPosition((target - bus->TargetPosition()) / (2.0f * max));
    }

    // Drives to the win (or the frame cap); `onFrame` gets each frame's wall time in ms.
    template <typename OnFrame>
    int Play(OnFrame&& onFrame) {
        bus->moveable = true;
        int frames = 0;
        while (frames < kMaxFrames && !Won()) {
            Steer();
            const auto start = Clock::now();
            world->Step();
            onFrame(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++frames;
        }
        return frames;
    }
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct PhysicsLoad {
    double bodies = 0, awake = 0, colliders = 0;
};

// Game seconds per wall second for one play of a level, with the frames it took.
double PlayOnce(int level, int& frames, bool& won, PhysicsLoad* load = nullptr) {
    LevelRun run(level, 0.0f);
    if (run.bus == nullptr) {
        frames = 0;
        won = false;
        return 0;
    }
    auto& physics = engine::PhysicsSystem::Current();
    double awake = 0;
    const auto start = Clock::now();
    frames = run.Play([&](double) {
        if (load != nullptr) awake += static_cast<double>(physics.AwakeBodyCount());
    });
    if (load != nullptr && frames > 0) {
        load->awake = awake / frames;
        load->bodies = static_cast<double>(physics.BodyCount());
        load->colliders = static_cast<double>(physics.ColliderCount());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    won = run.Won();
    return static_cast<double>(frames) * kFrame / wall;
}

void BM_PlayLevel(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    double ratio = 0;
    int frames = 0;
    bool won = false;
    PhysicsLoad load;
    for (auto _ : state) ratio = PlayOnce(level, frames, won);
    PlayOnce(level, frames, won, &load);  // untimed: what the physics carried
    state.counters["realtime_x"] = ratio;
    state.counters["bodies"] = load.bodies;
    state.counters["colliders"] = load.colliders;
    state.counters["mean_awake"] = load.awake;
    state.counters["game_s"] = static_cast<double>(frames) * kFrame;
    state.counters["won"] = won ? 1 : 0;
}
BENCHMARK(BM_PlayLevel)->DenseRange(1, kLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

// Level N and the same level four times as long: wall time, overlapping pairs and bodies per game
// second for each. A cost that follows what is near the bus gives a ratio near 1.
void BM_LongLevel(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    struct Figures {
        double msPerSecond = 0, pairs = 0, bodies = 0, gameSeconds = 0;
        bool won = false;
    };
    const auto play = [level](int factor) {
        Figures f;
        LevelRun run(level, 0.0f, factor);
        if (run.bus == nullptr) return f;
        auto& physics = engine::PhysicsSystem::Current();
        double wall = 0, pairs = 0;
        const int frames = run.Play([&](double ms) {
            wall += ms;
            pairs += static_cast<double>(physics.OverlappingPairCount());
        });
        f.gameSeconds = static_cast<double>(frames) * kFrame;
        f.msPerSecond = f.gameSeconds > 0 ? wall / f.gameSeconds : 0;
        f.pairs = frames > 0 ? pairs / frames : 0;
        f.bodies = static_cast<double>(physics.BodyCount());
        f.won = run.Won();
        return f;
    };
    Figures one, four;
    for (auto _ : state) {
        one = play(1);
        four = play(4);
    }
    state.counters["ms_per_s_1x"] = one.msPerSecond;
    state.counters["ms_per_s_4x"] = four.msPerSecond;
    state.counters["cost_ratio"] = one.msPerSecond > 0 ? four.msPerSecond / one.msPerSecond : 0;
    state.counters["pairs_1x"] = one.pairs;
    state.counters["pairs_4x"] = four.pairs;
    state.counters["bodies_1x"] = one.bodies;
    state.counters["bodies_4x"] = four.bodies;
    state.counters["game_s_1x"] = one.gameSeconds;
    state.counters["game_s_4x"] = four.gameSeconds;
    state.counters["won"] = one.won && four.won ? 1 : 0;
}
BENCHMARK(BM_LongLevel)->Arg(1)->Arg(5)->Arg(11)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlayAllLevels(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    // Each level is played kPlays times and counts at its best: a level plays the same way every
    // time, so the best play is its cost without the machine's other work.
    constexpr int kPlays = 3;
    std::vector<double> ratios, firstPlays;
    double gameSeconds = 0;
    int won = 0;
    for (auto _ : state) {
        ratios.clear();
        firstPlays.clear();
        gameSeconds = 0;
        won = 0;
        for (int level = 1; level <= kLevels; ++level) {
            int frames = 0;
            bool levelWon = false;
            double best = 0;
            for (int play = 0; play < kPlays; ++play) {
                const double ratio = PlayOnce(level, frames, levelWon);
                if (play == 0) firstPlays.push_back(ratio);
                best = std::max(best, ratio);
            }
            ratios.push_back(best);
            gameSeconds += static_cast<double>(frames) * kFrame;
            won += levelWon ? 1 : 0;
        }
    }
    state.counters["median_realtime_x"] = Median(ratios);
    state.counters["median_first_play_x"] = Median(firstPlays);
    state.counters["min_realtime_x"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["game_s"] = gameSeconds;
    state.counters["levels_won"] = won;
}
BENCHMARK(BM_PlayAllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FullBusWorstFrame(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    constexpr int kSettleFrames = 120;
    // Each level is played kReplays times; the simulation is deterministic, so frame i does the
    // same work every time and its least time is its cost without this machine's hiccups (a
    // single stolen millisecond would otherwise be the worst frame).
    constexpr int kReplays = 3;
    double worst = 0, rawWorst = 0, settleWorst = 0, p99 = 0, median = 0;
    int aboardAtWorst = 0, worstLevel = 0, loaded = 0, replaysAgreed = 1;
    for (auto _ : state) {
        std::vector<double> frames;
        worst = rawWorst = settleWorst = 0;
        for (int level = 1; level <= kLevels; ++level) {
            std::vector<double> least;
            std::vector<int> aboard;
            for (int replay = 0; replay < kReplays; ++replay) {
                LevelRun run(level, 1.0f);
                if (run.bus == nullptr) break;
                PassengerContainer* store = run.bus->Container();
                auto* pool = MOLVE::Manager::ObjectPool::Instance();
                for (int i = 0; i < kFullLoad; ++i) {
                    Passenger* p = pool->Instantiate<Passenger>("Prefabs/Passenger");
                    if (p == nullptr) break;
                    p->transform().SetPosition({0, 0, -50});
                    store->AddPassenger(*p);
                }
                loaded = std::min(loaded == 0 ? kFullLoad : loaded, store->PassengerCount());
                for (int i = 0; i < kSettleFrames; ++i) {
                    const auto start = Clock::now();
                    run.world->Step();
                    settleWorst = std::max(
                        settleWorst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
                std::size_t frame = 0;
                run.Play([&](double ms) {
                    rawWorst = std::max(rawWorst, ms);
                    if (replay == 0) {
                        least.push_back(ms);
                        aboard.push_back(store->PassengerCount());
                    } else if (frame < least.size()) {
                        least[frame] = std::min(least[frame], ms);
                        if (aboard[frame] != store->PassengerCount()) replaysAgreed = 0;
                    } else {
                        replaysAgreed = 0;
                    }
                    ++frame;
                });
                if (frame != least.size()) replaysAgreed = 0;
            }
            for (std::size_t i = 0; i < least.size(); ++i) {
                frames.push_back(least[i]);
                if (least[i] > worst) {
                    worst = least[i];
                    aboardAtWorst = aboard[i];
                    worstLevel = level;
                }
            }
        }
        std::sort(frames.begin(), frames.end());
        p99 = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
        median = frames.empty() ? 0 : frames[frames.size() / 2];
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_single_ms"] = rawWorst;
    state.counters["p99_ms"] = p99;
    state.counters["median_ms"] = median;
    state.counters["settle_worst_ms"] = settleWorst;
    state.counters["aboard_at_start"] = loaded;
    state.counters["aboard_at_worst"] = aboardAtWorst;
    state.counters["worst_level"] = worstLevel;
    state.counters["replays_agreed"] = replaysAgreed;
}
BENCHMARK(BM_FullBusWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
