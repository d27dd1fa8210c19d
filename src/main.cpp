/*
 * Runs the game from the command line: it reads the options, settles the assets and data folders,
 * builds the world, steps it in a window or in a headless loop, and prints a summary. Options that
 * only print something return early, before the log, the store or the world exists. The bot, when
 * asked for, supplies the input and ends the run once it has collected its levels, and LevelBench
 * measures the steps inside a level. What the summary needs is copied out of the world before the
 * inner block destroys it, and the store is closed after that.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "bus/PassengerContainer.h"
#include "debug/autoplay/AutoPlayer.h"
#include "economy/MoneyManager.h"
#include "flow/boot/RegisterAllTypes.h"
#include "flow/boot/SequenceManager.h"
#include "flow/game/LevelManager.h"
#include "flow/game/SplashPolicy.h"
#include "platform/app/FrameStats.h"
#include "platform/app/Options.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/debug/DebugOverlay.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/services/Ads.h"
#include "platform/services/Analytics.h"
#include "platform/services/Social.h"
#include "runner/GameManager.h"
#include "runner/PlayerController.h"

// A build without a window (CROWDBUS_WINDOW=OFF) links none of SDL, GL or ImGui and runs headless.
#ifndef CROWDBUS_WINDOW
#define CROWDBUS_WINDOW 1
#endif
#if CROWDBUS_WINDOW
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/render/gl/RegisterTypes.h"
#include "platform/services/desktop/DesktopSocial.h"
#include "platform/services/desktop/TestModeAds.h"
#include "platform/window/WindowRun.h"
#endif
#ifndef CROWDBUS_ANALYTICS
// Follows the window setting unless the build sets it on its own. Without a window the pipeline is
// not installed even when this is 1, because InstallServices is compiled for window builds; only
// --events remains.
#define CROWDBUS_ANALYTICS CROWDBUS_WINDOW
#endif
#if CROWDBUS_ANALYTICS
#include "platform/services/analytics/EventQueue.h"
#include "platform/services/analytics/PipelineAnalytics.h"
#endif

#ifndef CROWDBUS_DEFAULT_ASSETS
// A relative path, so it is resolved from the working directory; --assets overrides it.
#define CROWDBUS_DEFAULT_ASSETS "assets"
#endif
#ifndef CROWDBUS_VERSION
// Has to be a string literal: --version joins it to the text before it at compile time.
#define CROWDBUS_VERSION "unknown"
#endif

namespace {

#if CROWDBUS_WINDOW
// The desktop's services: test-mode ads unless turned off, the social network stand-in, and the
// analytics pipeline with its queue in the data directory.
void InstallServices(const engine::Options& options, const std::string& dataDir, bool nobodyToClose) {
    // With "off" nothing is installed here. The option parser admits five modes, so at most one of
    // the three failure flags is true, and "on" leaves them all false.
    if (options.ads != "off") {
        engine::TestModeAdsSettings ads;
        ads.failInitialize = options.ads == "fail-init";
        ads.failLoad = options.ads == "fail-load";
        ads.failShow = options.ads == "fail-show";
        ads.loadSeconds = static_cast<float>(options.adLoadSeconds);
        ads.countdownSeconds = static_cast<float>(options.adCountdown);
        ads.autoClose = nobodyToClose;
        engine::AdsService::Install(std::make_unique<engine::TestModeAds>(ads));
    }
    engine::SocialService::Install(std::make_unique<engine::DesktopSocial>());
#if CROWDBUS_ANALYTICS
    engine::PipelineSettings analytics;
    // The same file that PrintEvents opens, so the two paths have to change together.
    analytics.queuePath = dataDir + "/analytics.db";
    analytics.remoteConfigPath = dataDir + "/remote_config.json";
    analytics.collectorUrl = options.collector;
    engine::AnalyticsService::Install(std::make_unique<engine::PipelineAnalytics>(analytics));
#else
    (void)dataDir;
#endif
}
#endif

#if CROWDBUS_ANALYTICS
// --events: the queued events, one JSON object a line, oldest first.
int PrintEvents(const std::string& dataDir) {
    // Standard output carries the events alone, so it can be piped into another tool; the counts
    // and errors go to standard error.
    engine::EventQueue queue;
    if (!queue.Open(dataDir + "/analytics.db")) {
        std::fprintf(stderr, "crowdbus: no event queue in %s: %s\n", dataDir.c_str(),
                     queue.LastError().c_str());
        return 1;
    }
    queue.ForEach([](const engine::EventQueue::Event& e) { std::printf("%s\n", e.body.c_str()); });
    std::fprintf(stderr, "crowdbus: %lld events queued, %lld dropped by the cap\n",
                 static_cast<long long>(queue.Count()), static_cast<long long>(queue.Dropped()));
    return 0;
}
#endif

// The object itself counts as one and each child adds its own subtree, so a root with two
// childless children gives 3.
int CountObjects(const engine::GameObject& object) {
    int n = 1;
    for (const auto& child : object.Children()) n += CountObjects(*child);
    return n;
}

// --bench: what each level of the shipped game costs, from its upgrade row to its collected reward,
// measured around each world step (the bot's own work is left out). Storage for the rows and the
// frame times is reserved before the first level, so measuring allocates nothing.
class LevelBench {
public:
    // Frames after a level's start that count as warm-up for the allocation figure.
    static constexpr std::int64_t kWarmUpFrames = 60;

    // Room for 36,600 frames: ten minutes at 60 frames a second plus 600 spare. A longer level
    // still counts in the totals, but its later frames stay out of the percentiles.
    explicit LevelBench(int levels) : m_Frames(60 * 600 + 600) {
        m_Rows.reserve(static_cast<std::size_t>(levels));
    }

    // Around every world step; `inLevel` and `level` are the bot's view before the step.
    void BeforeStep(bool inLevel, long long level) {
        // A level opens or closes on a change in the bot's view since the previous step, so two
        // levels get separate rows only if a step with inLevel false lies between them. Begin and
        // End run before the allocation count and the clock are read, which keeps their own cost
        // out of the step.
        if (inLevel && !m_InLevel) Begin(level);
        if (!inLevel && m_InLevel) End();
        m_InLevel = inLevel;
        // The clock is read last here and first in AfterStep, so that reading the allocation
        // counter is not timed.
        m_StepAllocations = crowdbus::AllocationCount();
        m_StepStart = std::chrono::steady_clock::now();
    }
    void AfterStep() {
        const auto now = std::chrono::steady_clock::now();
        // m_InLevel still holds the view from before the step, so the step that ends a level is
        // counted in it.
        if (!m_InLevel) return;
        const std::uint64_t allocations = crowdbus::AllocationCount() - m_StepAllocations;
        m_Frames.Add(std::chrono::duration<double, std::milli>(now - m_StepStart).count());
        // m_LevelFrames is raised only below, so frames 0 to 59 are the warm-up and frame 60 is
        // the first to count. The warm-up frames' times are kept all the same; only the allocation
        // figures leave them out.
        if (m_LevelFrames >= kWarmUpFrames) {
            m_Row.steadyAllocations += allocations;
            if (allocations > 0) ++m_Row.allocatingFrames;
        }
        ++m_LevelFrames;
    }
    void Finish() {
        // A run can stop in the middle of a level; this closes its row so that Print shows the
        // partial level too.
        if (m_InLevel) End();
        m_InLevel = false;
    }

    // Call it after Finish, or a level still open is missing. Each row holds at least one frame,
    // because Begin is followed by a step in the same turn of the loop, so gameSeconds is above
    // zero when it divides.
    void Print(std::FILE* out) {
        std::fprintf(out, "\nbench: %s\n",
                     m_Instructions.Available()
                         ? "instructions per game second from the performance counters"
                         : "the kernel allows no performance counters here: Mi/s is n/a, "
                           "ms/s (wall per game second) stands in for it");
        std::fprintf(out, "%-6s %8s %9s %9s %9s %9s %10s %9s %9s %9s %8s\n", "level", "game s", "realtime",
                     "worst ms", "p99 ms", "median", "allocs/fr", "alloc fr", "Mi/s", "ms/s", "build ms");
        std::vector<double> factors;
        for (const Row& row : m_Rows) {
            // Matches the warm-up left out in AfterStep: a level of 1,860 frames divides its
            // allocations by 1,800. A level of 60 frames or fewer divides by 1, and its count is
            // 0.
            const double steadyFrames =
                static_cast<double>(std::max<std::int64_t>(1, row.frames - kWarmUpFrames));
            // Stays "n/a" without the counters, where a computed figure would read as 0.0.
            char mips[32] = "n/a";
            if (m_Instructions.Available())
                std::snprintf(mips, sizeof mips, "%.1f",
                              static_cast<double>(row.instructions) / 1e6 / row.gameSeconds);
            std::fprintf(out, "%-6lld %8.1f %8.0fx %9.3f %9.3f %9.3f %10.2f %9lld %9s %9.2f %8.2f\n",
                         row.level, row.gameSeconds, row.realtime, row.worstMs, row.p99Ms, row.medianMs,
                         static_cast<double>(row.steadyAllocations) / steadyFrames,
                         static_cast<long long>(row.allocatingFrames), mips, row.wallMs / row.gameSeconds,
                         row.buildMs);
            factors.push_back(row.realtime);
        }
        if (!factors.empty()) {
            // Sorted ascending, so the front is the slowest level. With four levels at 100, 150,
            // 250 and 400 the median is (150 + 250) / 2 = 200.
            std::sort(factors.begin(), factors.end());
            const std::size_t n = factors.size();
            const double median = n % 2 == 1 ? factors[n / 2] : (factors[n / 2 - 1] + factors[n / 2]) / 2;
            std::fprintf(out,
                         "bench: median realtime %.0fx over %zu levels (slowest %.0fx), peak RSS %ld kB\n",
                         median, n, factors.front(), engine::PeakResidentKb());
        }
        std::fflush(out);
    }

private:
    struct Row {
        long long level = 0;
        std::int64_t frames = 0;
        double gameSeconds = 0;
        double wallMs = 0;
        double realtime = 0;
        double worstMs = 0;
        double p99Ms = 0;
        double medianMs = 0;
        std::uint64_t steadyAllocations = 0;
        std::int64_t allocatingFrames = 0;
        std::uint64_t instructions = 0;
        double buildMs = 0;
    };

    void Begin(long long level) {
        // A fresh row, so that the allocation counts, which AfterStep adds to, start from zero.
        m_Row = Row{};
        m_Row.level = level;
        if (const auto* game = Korvane::Runner::GameManager::Instance()) m_Row.buildMs = game->LastBuildMs();
        m_Frames.Clear();
        m_LevelFrames = 0;
        // The counter runs on without a reset, so End takes the difference from this reading.
        // Where it is not available both readings are 0.
        m_StartInstructions = m_Instructions.Read();
    }
    void End() {
        m_Row.instructions = m_Instructions.Read() - m_StartInstructions;
        m_Row.frames = m_LevelFrames;
        // Game time follows from the frame count at 60 steps a second: 1,800 frames are 30 s, and
        // if they took 150 ms of wall time, realtime comes to 200.
        m_Row.gameSeconds = static_cast<double>(m_LevelFrames) / 60.0;
        m_Row.wallMs = m_Frames.TotalMs();
        m_Row.realtime = m_Row.wallMs > 0 ? m_Row.gameSeconds * 1000.0 / m_Row.wallMs : 0;
        m_Row.worstMs = m_Frames.WorstMs();
        m_Row.p99Ms = m_Frames.Percentile(0.99);
        m_Row.medianMs = m_Frames.Percentile(0.5);
        m_Rows.push_back(m_Row);
    }

    engine::FrameStats m_Frames;
    engine::InstructionCounter m_Instructions;
    std::vector<Row> m_Rows;
    Row m_Row;
    bool m_InLevel = false;
    std::int64_t m_LevelFrames = 0;
    std::uint64_t m_StartInstructions = 0;
    std::uint64_t m_StepAllocations = 0;
    std::chrono::steady_clock::time_point m_StepStart;
};

}  // namespace

// Exit codes: 1 when the run could not start or the bot fell short of its levels, 2 for a command
// line that cannot be carried out, otherwise 0 or the code the window's run returned.
int main(int argc, char** argv) {
#if CROWDBUS_WINDOW
    crowdbus::RegisterAllTypes(&engine::gl::RegisterTypes);
#else
    crowdbus::RegisterAllTypes();
#endif
    const engine::ParseResult parsed = engine::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Checked before --help and --version, so a bad option wins over both.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "crowdbus: %s\n%s", parsed.error.c_str(), engine::UsageText().c_str());
        return 2;
    }
    const engine::Options& options = parsed.options;
    if (options.help) {
        std::fputs(engine::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("crowdbus " CROWDBUS_VERSION);
        return 0;
    }
#if !CROWDBUS_WINDOW
    if (!options.screenshot.empty() || options.windowSizeGiven) {
        std::fprintf(stderr, "crowdbus: %s: this build has no window and runs headless only\n",
                     options.screenshot.empty() ? "--window" : "--screenshot");
        return 2;
    }
#endif

    // A mistyped --assets must leave nothing behind, so it is checked before anything is created.
    const std::string assetsDir = options.assetsDir.empty() ? CROWDBUS_DEFAULT_ASSETS : options.assetsDir;
    // With an error code the check does not throw: a missing folder and one that cannot be
    // examined both come back as false.
    std::error_code assetsError;
    if (!std::filesystem::is_directory(assetsDir, assetsError)) {
        engine::Log::Error("The assets folder '" + assetsDir + "' does not exist");
        return 1;
    }
    const std::string dataDir =
        options.dataDir.empty() ? engine::Paths::DefaultDataDirectory() : options.dataDir;
    if (!engine::Paths::EnsureDirectory(dataDir)) return 1;
#if CROWDBUS_ANALYTICS
    // Answered before the log file and the store are opened, so printing the events touches
    // neither.
    if (options.events) return PrintEvents(dataDir);
#else
    if (options.events) {
        std::fprintf(stderr, "crowdbus: this build keeps no analytics events\n");
        return 1;
    }
#endif
    engine::Log::OpenFile(dataDir + "/crowdbus.log");
    // The store outlives the world: opened (damaged files moved aside) before it, closed after it.
    engine::KeyValueStore store;
    store.Open(dataDir + "/prefs.json");

    // The demo plays three levels unless told otherwise; ten minutes of game time per level is a
    // generous bound, so a stuck bot still ends.
    const int defaultLevels = options.bench ? 20 : 3;
    const int levelsToPlay = options.autoplay ? (options.levels > 0 ? options.levels : defaultLevels) : 0;
    // An explicit --frames wins, 0 included. Otherwise three demo levels allow 3 * 36,000 + 600 =
    // 108,600 frames, twenty bench levels 720,600, and a plain headless run stops at 600, which is
    // ten seconds.
    std::int64_t frames = options.frames >= 0 ? options.frames
                          : options.autoplay  ? static_cast<std::int64_t>(levelsToPlay) * 60 * 600 + 600
                                              : 600;

#if CROWDBUS_WINDOW
    // The window (or an offscreen one for screenshots) when there is a display; headless otherwise.
    const engine::DisplayChoice display =
        engine::WindowRun::Choose(options.headless, !options.screenshot.empty());
    std::unique_ptr<engine::WindowRun> window;
    if (display.mode != engine::DisplayMode::Headless) {
        engine::WindowRun::Settings settings = engine::WindowRun::FromOptions(options, display.mode);
        // Nobody closes an offscreen window: the demo there ends with its levels, or at their bound.
        if (options.autoplay && options.frames < 0 && settings.offscreen) settings.frames = frames;
        // A failed open falls through to the headless loop below, except for a screenshot, which
        // would have nothing to render with.
        window = engine::WindowRun::Open(settings);
        if (window == nullptr && !options.screenshot.empty()) {
            engine::Log::Error("--screenshot needs a GL ES 3 window and none could be opened");
            return 1;
        }
        if (window == nullptr) engine::Log::Warning("No window could be opened; running headless");
    } else if (!options.headless) {
        engine::Log::Info("Running headless: " + display.reason);
    }
    // Sound goes with the window; headless runs stay silent. Without a device the game runs silently.
    engine::MixerAudioBackend mixer;
    // Without a window the device is not even opened. The mixer is declared outside the world's
    // block, so it outlives the world.
    const bool sound = window != nullptr && mixer.Open();
#else
    if (!options.headless) engine::Log::Info("Running headless: this build has no window");
#endif

    int exitCode = 0;
    const auto started = std::chrono::steady_clock::now();
    int objects = 0;
    std::string state = "not started";
    int level = -1;
    {
        // The world lives in this block only. The results declared above are plain values outside
        // it, so they survive the world for the summary.
        engine::WorldConfig config;
        config.seed = options.seed;
        config.assetsDirectory = assetsDir;
        config.dataDirectory = dataDir;
        config.store = &store;
        engine::World world(config);
#if CROWDBUS_WINDOW
        if (sound) engine::AudioBackend::SetCurrent(&mixer);
        // Without a window, or with the bot playing, an ad closes itself after its countdown.
        InstallServices(options, dataDir, window == nullptr || options.autoplay);
#endif
        engine::NullRenderer renderer;
        world.SetRenderer(&renderer);
        // One object joins the two: the bot is built on it and, with autoplay, the world takes its
        // input from it. It is declared before the bot, so it is destroyed after it.
        engine::ScriptedInput botInput;
        Korvane::Gameplay::AutoPlayer bot(botInput, stdout, stderr,
                                          options.carelessBot ? Korvane::Gameplay::AutoPlayer::Style::Careless
                                                              : Korvane::Gameplay::AutoPlayer::Style::Good,
                                          options.seed);
        if (options.autoplay) world.SetInputSource(&botInput);
        // What the F1 overlay shows of the game; read only while it is visible.
        engine::DebugOverlay::AddLine([] {
            // Looked up afresh each time, since the object may not exist yet while the game is
            // booting.
            const auto* sequence = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
            return "state: " + (sequence != nullptr ? sequence->CurrentStateName() : std::string("booting"));
        });
        engine::DebugOverlay::AddLine([] {
            const auto* bus = Korvane::Runner::PlayerController::Instance();
            const auto* container = bus != nullptr ? bus->Container() : nullptr;
            if (container == nullptr) return std::string("passengers: no bus");
            return "passengers: " + std::to_string(container->PassengerCount()) + " aboard of " +
                   std::to_string(container->Capacity());
        });
        engine::DebugOverlay::AddLine(
            [] { return "money: " + std::to_string(MOLVE::Manager::MoneyManager::Instance()->Currency()); });
        // True while the run goes on.
        const auto beforeStep = [&] {
            if (!options.autoplay) return true;
            // Tested before the tick, so the bot makes no further move once its levels are
            // collected.
            if (bot.LevelsCollected() >= levelsToPlay) return false;
            bot.Tick();
            return true;
        };
        // The loading scene first; it loads the boot scene (build index 1) in its place.
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(0);
#if CROWDBUS_WINDOW
        // The splash is for a person at the window: never for the bot or a screenshot run.
        Korvane::Core::SplashPolicy::Allow(window != nullptr && !options.autoplay &&
                                           options.screenshot.empty());
        if (window != nullptr) {
            if (options.autoplay) {
                // The window gets the bot's input and the same callback the headless loop uses, so
                // both kinds of run share one rule for ending.
                window->SetInputOverride(&botInput);
                window->SetBeforeStep(beforeStep);
            }
            exitCode = window->Run(world);
            frames = window->FramesRun();
        } else
#endif
        {
            // In a build with a window this block is the else branch, for a run that has none; in
            // a build without one it stands alone and is the only way to run.
            std::int64_t run = 0;
            std::unique_ptr<LevelBench> bench;
            if (options.bench) bench = std::make_unique<LevelBench>(levelsToPlay);
            // The frame limit is tested first, so the bot does not act for a step that will not
            // run. Its tick happens inside beforeStep, ahead of the bench's BeforeStep, and so
            // falls outside the timed step.
            while (run < frames && beforeStep()) {
                if (bench != nullptr) bench->BeforeStep(bot.InLevel(), bot.LevelNumber());
                world.Step();
                if (bench != nullptr) bench->AfterStep();
                ++run;
            }
            // From here on frames is the number of steps that ran, no longer the limit; the error
            // below and the summary print it.
            frames = run;
            if (bench != nullptr) {
                bench->Finish();
                bench->Print(stdout);
            }
        }
        if (options.autoplay && bot.LevelsCollected() < levelsToPlay) {
            engine::Log::Error("Autoplay collected " + std::to_string(bot.LevelsCollected()) + " of " +
                               std::to_string(levelsToPlay) + " levels in " + std::to_string(frames) +
                               " frames");
            // A failure code from the window is kept; only a success turns into 1.
            if (exitCode == 0) exitCode = 1;
        }
        // Read while the world still exists. If the manager is not found, the summary keeps "not
        // started" and level -1.
        if (auto* sequence = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>()) {
            state = sequence->CurrentStateName();
            level = MOLVE::Manager::LevelManager::Instance()->Level();
        }
        for (int s = 0; s < engine::SceneManager::sceneCount(); ++s) {
            std::vector<engine::GameObject*> roots;
            engine::SceneManager::GetSceneAt(s).GetRootGameObjects(roots);
            for (const auto* r : roots) objects += CountObjects(*r);
        }
    }
    // The added lines look into the world, which is gone by now, so they are dropped.
    engine::DebugOverlay::Clear();
    store.Close();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // The summary on standard output depends on the seed alone; the wall time goes beside it.
    std::printf("crowdbus: %lld frames, %.2f s game time, state %s, level %d, %d objects, seed %u\n",
                static_cast<long long>(frames), static_cast<double>(frames) / 60.0, state.c_str(), level,
                objects, options.seed);
    std::fflush(stdout);
    std::fprintf(stderr, "crowdbus: %.1f ms wall\n", wallMs);
#if CROWDBUS_WINDOW
    window.reset();
#endif
    engine::Log::OpenFile("");
    return exitCode;
}
