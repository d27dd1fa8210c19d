// Engine core frame costs: stepping a populated scene, and making and destroying template copies.
// Every benchmark reports heap allocations per frame ("allocs/frame") next to its time.

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

namespace corebench {

// Three small behaviours of the kind a scene is full of.
class Spinner : public engine::Component {
public:
    float speed = 90.0f;
    float angle = 0;

protected:
    void Update() override { angle += speed * (1.0f / 60.0f); }
};

class Counter : public engine::Component {
public:
    int frames = 0;

protected:
    void Update() override { ++frames; }
};

class Follower : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float distance = 0;

protected:
    void Update() override {
        if (engine::GameObject* t = target.Get())
            distance = t->transform().LocalPosition().x - transform().LocalPosition().x;
    }
};

}  // namespace corebench

CROWDBUS_REGISTER_COMPONENT(corebench::Spinner, CROWDBUS_FIELD(corebench::Spinner, speed))
CROWDBUS_REGISTER_COMPONENT(corebench::Counter)
CROWDBUS_REGISTER_COMPONENT(corebench::Follower, CROWDBUS_FIELD(corebench::Follower, target))

namespace {

using engine::GameObject;

std::size_t Allocations() {
    return g_Allocations.load(std::memory_order_relaxed);
}

void SetAllocationCounter(benchmark::State& state, std::size_t allocations, std::size_t frames) {
    state.counters["allocs/frame"] = benchmark::Counter(
        frames == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames));
}

// A few frames so every Start has run and every buffer has reached its working size.
void WarmUp(engine::World& world) {
    world.StepFrames(10);
}

// A headless frame with nothing in the scene: input source, routine host, renderer and store
// flush all run, and none of them may allocate.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    engine::ScriptedInput input;
    input.Press(1, {540, 960});  // a finger resting on the screen the whole run
    world.SetInputSource(&input);
    engine::NullRenderer renderer;
    world.SetRenderer(&renderer);
    WarmUp(world);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::size_t before = Allocations();
        world.Step();
        allocations += Allocations() - before;
        ++frames;
    }
    SetAllocationCounter(state, allocations, frames);
}
BENCHMARK(BM_EmptyFrame);

// 1,000 objects with 3 behaviours each: 3,000 Update calls a frame (plus the Transforms).
void BM_FrameWith1000Objects(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    GameObject* previous = nullptr;
    for (int i = 0; i < 1000; ++i) {
        GameObject* object = GameObject::Create("Object");
        object->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        object->AddComponent<corebench::Spinner>();
        object->AddComponent<corebench::Counter>();
        object->AddComponent<corebench::Follower>()->target = previous;
        previous = object;
    }
    WarmUp(world);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::size_t before = Allocations();
        world.Step();
        allocations += Allocations() - before;
        ++frames;
    }
    SetAllocationCounter(state, allocations, frames);
    state.counters["behaviours"] = static_cast<double>(world.BehaviourCount());
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

constexpr const char* kTemplate = R"({
  "name": "Rider",
  "components": [{"type": "corebench::Spinner", "speed": 45}, {"type": "corebench::Counter"}],
  "children": [
    {"name": "Body", "components": [{"type": "corebench::Follower", "target": "@"}],
     "children": [{"name": "Head", "position": [0, 1, 0]}]},
    {"name": "Left", "components": [{"type": "corebench::Follower", "target": "@Body"}]},
    {"name": "Right", "components": [{"type": "corebench::Follower", "target": "@Body/Head"}]}
  ]
})";

// 100 copies of a 5-object template made, then destroyed, every frame (the frame frees them).
void BM_Instantiate100Destroy100PerFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    GameObject* prefab =
        engine::Resources::TemplateFromJson(nlohmann::json::parse(kTemplate), "bench-template.json");
    if (prefab == nullptr) {
        state.SkipWithError("the template did not load");
        return;
    }
    std::vector<GameObject*> copies;
    copies.reserve(100);
    const auto frame = [&] {
        for (int i = 0; i < 100; ++i) copies.push_back(engine::Instantiate(*prefab));
        for (GameObject* copy : copies) engine::Destroy(copy);
        copies.clear();
        world.Step();
    };
    for (int i = 0; i < 10; ++i) frame();
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::size_t before = Allocations();
        frame();
        allocations += Allocations() - before;
        ++frames;
    }
    SetAllocationCounter(state, allocations, frames);
    state.counters["objects/frame"] = 500;
}
BENCHMARK(BM_Instantiate100Destroy100PerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::TypeRegistry& registry = engine::TypeRegistry::Instance();
    engine::RegisterType<corebench::Spinner>(registry);
    engine::RegisterType<corebench::Counter>(registry);
    engine::RegisterType<corebench::Follower>(registry);
    return crowdbus::bench::RunBenchmarks(argc, argv);
}
