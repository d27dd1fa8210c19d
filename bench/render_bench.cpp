// Frames per second and draw calls of the GL ES 3 renderer for a runner scene: a road of tiles, a
// bus and 300 passengers sharing one mesh, at 540x960 in an offscreen window (Mesa's llvmpipe when
// there is no GPU). Run with SDL_VIDEODRIVER unset or "offscreen".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace {

using engine::Color;
using engine::Vector3;

engine::GameObject* Shape(const char* name, engine::PrimitiveType type, Vector3 size, Vector3 position, engine::Material& m) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetPosition(position);
    go->AddComponent<engine::MeshFilter>()->SetPrimitive(type, {size});
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&m);
    return go;
}

void BM_RunnerScene(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Window window;
    engine::WindowConfig config;
    if (!window.Open(config)) {
        state.SkipWithError("no offscreen GL ES 3 window");
        return;
    }
    engine::Screen::SetSize(540, 960);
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
        Shape("Road", engine::PrimitiveType::Box, Vector3(8, 0.2f, 30), Vector3(0, -0.1f, 30.0f * i), road);
        Shape("Line", engine::PrimitiveType::Box, Vector3(0.2f, 0.05f, 28), Vector3(0, 0.02f, 30.0f * i), line);
    }
    Shape("Bus", engine::PrimitiveType::RoundedBox, Vector3(2, 1.6f, 4), Vector3(0, 0.8f, 0), bus);
    std::unique_ptr<engine::Mesh> body = engine::Primitives::Capsule(Vector3(0.4f, 1.0f, 0.4f), 10, 6);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject* p = engine::GameObject::Create("Passenger");
        p->transform().SetPosition(Vector3(static_cast<float>(i % 15) * 0.5f - 3.5f, 0.5f, 8.0f + static_cast<float>(i / 15) * 0.6f));
        p->AddComponent<engine::MeshFilter>()->SetSharedMesh(body.get());
        p->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&passenger);
    }

    world.Step();
    for (auto _ : state) {
        world.Step();
        glFinish();  // count the GPU's work, not only the submission
    }
    const engine::gl::FrameStats& stats = renderer.Stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["batches"] = stats.batches;
    state.counters["mesh_objects"] = stats.meshObjects;
    state.counters["triangles"] = stats.triangles;
    world.SetRenderer(nullptr);
    engine::RenderSettings::Reset();
}
BENCHMARK(BM_RunnerScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
