// Frames per second and draw calls of the GL ES 3 renderer at 540x960 in an offscreen window
// (Mesa's llvmpipe when there is no GPU):
//   BM_FirstLevel      the real game at the start of its first level (road, stations, gates,
//                      crowds, bus, interface) with 300 more passengers standing in view;
//   BM_FirstLevelDrive the same level while the bus drives through it;
//   BM_RunnerScene     a plain scene of road tiles, a bus and 300 passengers sharing one mesh.
// A frame is the whole game step (logic, scene collection, drawing) finished on the GPU.
// Counters: fps, draw_calls (3D and interface), batches, mesh_objects, ui_draw_calls, triangles,
// passengers, peak_rss_kb (the process's peak resident memory so far).
#include <benchmark/benchmark.h>
#include "BenchMain.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "flow/boot/SequenceManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"
#include "runner/PlayerController.h"

namespace {

using engine::Color;
using engine::Vector3;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Report(benchmark::State& state, const engine::gl::GlRenderer& renderer, int passengers) {
    const engine::gl::FrameStats& stats = renderer.Stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["batches"] = stats.batches;
    state.counters["mesh_objects"] = stats.meshObjects;
    state.counters["ui_draw_calls"] = stats.uiDrawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["culled"] = stats.culled;
    state.counters["passengers"] = passengers;
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

bool OpenWindow(benchmark::State& state, engine::Window& window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowConfig config;
    config.width = kWidth;
    config.height = kHeight;
    if (!window.Open(config)) {
        state.SkipWithError("no offscreen GL ES 3 window");
        return false;
    }
    engine::Screen::SetSize(kWidth, kHeight);
    return true;
}

// The game booted into its first level, as a player starts it.
class FirstLevel {
public:
    bool Boot() {
        dir =
            (std::filesystem::temp_directory_path() / ("crowdbus-render-bench-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        store.Open(dir + "/prefs.json");
        store.DeleteAll();
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = dir;
        config.store = &store;
        world = std::make_unique<engine::World>(config);
        world->SetInputSource(&input);
        world->SetRenderer(&none);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(0);
        return world->StepUntil(
            [] {
                auto* s = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
                return s != nullptr && s->CurrentStateName().rfind("Play", 0) == 0;
            },
            900);
    }
    // Passengers standing in rows on the road ahead of the bus, well in view.
    int AddCrowd(int count) {
        engine::GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/Passenger");
        auto* player = Korvane::Runner::PlayerController::Instance();
        if (prefab == nullptr || player == nullptr) return 0;
        const Vector3 bus = player->transform().Position();
        for (int i = 0; i < count; ++i) {
            engine::GameObject* p = engine::Instantiate(*prefab);
            const int row = i / 15;
            p->transform().SetPosition(bus + Vector3(static_cast<float>(i % 15) * 0.45f - 3.2f, 0,
                                                     6.0f + static_cast<float>(row) * 0.6f));
        }
        return count;
    }
    void Release() {
        // The first touch starts the bus; then a finger held in the middle keeps it straight.
        input.Press(world->Frame() + 1, engine::Vector2(kWidth / 2.0f, kHeight / 2.0f), 1);
    }
    ~FirstLevel() {
        world.reset();
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    engine::KeyValueStore store;  // the device's, opened before the world and closed after it
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput input;
    engine::NullRenderer none;
    std::string dir;
};

// The game's managers live for the process, so it boots once; both level benchmarks share it
// (the still frame first, then the drive). Each runs a fixed number of frames, so it is called once.
struct SharedGame {
    engine::Window window;
    engine::gl::GlRenderer renderer;
    FirstLevel game;
    int passengers = 0;
    std::string error;
};
SharedGame* s_Game = nullptr;

void EndGame() {
    if (s_Game == nullptr) return;
    s_Game->game.world->SetRenderer(nullptr);
    s_Game->game.world.reset();
    delete s_Game;  // the game goes before its GL context
    s_Game = nullptr;
}

SharedGame* Game(benchmark::State& state) {
    if (s_Game == nullptr) {
        s_Game = new SharedGame();
        if (!OpenWindow(state, s_Game->window)) {
            s_Game->error = "no offscreen GL ES 3 window";
        } else if (!s_Game->renderer.Init()) {
            s_Game->error = "renderer did not start";
        } else if (!s_Game->game.Boot()) {
            s_Game->error = "the first level did not start";
        } else {
            s_Game->renderer.SetPresent(false);
            s_Game->passengers = s_Game->game.AddCrowd(300);
        }
    }
    if (!s_Game->error.empty()) {
        state.SkipWithError(s_Game->error.c_str());
        return nullptr;
    }
    return s_Game;
}

void BM_FirstLevel(benchmark::State& state) {
    SharedGame* shared = Game(state);
    if (shared == nullptr) return;
    engine::World& world = *shared->game.world;
    world.SetRenderer(&shared->renderer);
    world.StepFrames(5);
    for (auto _ : state) {
        world.Step();
        glFinish();  // count the GPU's work, not only the submission
    }
    Report(state, shared->renderer, shared->passengers);
    world.SetRenderer(&shared->game.none);
}
BENCHMARK(BM_FirstLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

void BM_FirstLevelDrive(benchmark::State& state) {
    SharedGame* shared = Game(state);
    if (shared == nullptr) return;
    engine::World& world = *shared->game.world;
    world.SetRenderer(&shared->renderer);
    shared->game.Release();
    world.StepFrames(5);
    for (auto _ : state) {
        world.Step();
        glFinish();
    }
    Report(state, shared->renderer, shared->passengers);
    world.SetRenderer(&shared->game.none);
}
// Ten seconds of a level of about 25.
BENCHMARK(BM_FirstLevelDrive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);

engine::GameObject* Shape(const char* name, engine::PrimitiveType type, Vector3 size, Vector3 position,
                          engine::Material& m) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetPosition(position);
    go->AddComponent<engine::MeshFilter>()->SetPrimitive(type, {size});
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&m);
    return go;
}

void BM_RunnerScene(benchmark::State& state) {
    EndGame();  // one world at a time
    engine::Window window;
    if (!OpenWindow(state, window)) return;
    engine::World world;
    engine::gl::GlRenderer renderer;
    if (!renderer.Init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    world.SetRenderer(&renderer);

    engine::Material road, line, bus, passenger, sky;
    road.color = Color{0.35f, 0.37f, 0.42f, 1};
    line.color = Color{1, 1, 1, 1};
    bus.color = Color{1, 0.82f, 0.24f, 1};
    passenger.color = Color{0.3f, 0.6f, 0.95f, 1};
    sky.shader = "Skybox/Gradient";
    engine::RenderSettings::SetSkybox(&sky);

    engine::GameObject* camera = engine::GameObject::Create("Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition(Vector3(0, 9, -10));
    camera->transform().SetRotation(engine::Quat::Euler(35, 0, 0));
    camera->AddComponent<engine::Camera>();
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform().SetRotation(engine::Quat::Euler(50, -30, 0));
    sun->AddComponent<engine::Light>();

    for (int i = 0; i < 6; ++i) {
        const float z = 30.0f * static_cast<float>(i);
        Shape("Road", engine::PrimitiveType::Box, Vector3(8, 0.2f, 30), Vector3(0, -0.1f, z), road);
        Shape("Line", engine::PrimitiveType::Box, Vector3(0.2f, 0.05f, 28), Vector3(0, 0.02f, z), line);
    }
    Shape("Bus", engine::PrimitiveType::RoundedBox, Vector3(2, 1.6f, 4), Vector3(0, 0.8f, 0), bus);
    std::unique_ptr<engine::Mesh> body = engine::Primitives::Capsule(Vector3(0.4f, 1.0f, 0.4f), 10, 6);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject* p = engine::GameObject::Create("Passenger");
        const int row = i / 15;  // rows of fifteen
        p->transform().SetPosition(
            Vector3(static_cast<float>(i % 15) * 0.5f - 3.5f, 0.5f, 8.0f + static_cast<float>(row) * 0.6f));
        p->AddComponent<engine::MeshFilter>()->SetSharedMesh(body.get());
        p->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&passenger);
    }

    world.Step();
    for (auto _ : state) {
        world.Step();
        glFinish();
    }
    Report(state, renderer, 300);
    world.SetRenderer(nullptr);
    engine::RenderSettings::Reset();
}
BENCHMARK(BM_RunnerScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const int code = crowdbus::bench::RunBenchmarks(argc, argv);
    EndGame();
    engine::RenderSettings::Reset();
    return code;
}
