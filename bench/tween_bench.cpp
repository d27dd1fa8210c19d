// 1,000 concurrent tweens stepped per frame: time per frame and allocations per frame (must be 0).

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Vector3;

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

std::size_t Allocations() {
    return g_Allocations.load(std::memory_order_relaxed);
}

// Values the value tweens write into; a small capture keeps their setters inside std::function.
struct Sink {
    float f = 0.0f;
    int i = 0;
    engine::Color c;
};

// The game's mix: moves, axis moves, scales, rotations, punches, paths with look-ahead and
// value tweens, all looping for ever so the count stays at 1,000.
void StartMix(std::vector<engine::GameObject*>& objects, Sink& sink) {
    const Vector3 path[] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    for (int n = 0; n < kTweens; ++n) {
        engine::GameObject* go = engine::GameObject::Create("Tweened");
        objects.push_back(go);
        engine::Transform& t = go->transform();
        const float d = 0.2f + 0.01f * static_cast<float>(n % 50);
        Tween tween;
        switch (n % 10) {
            case 0:
                tween = Tween::LocalMove(t, Vector3(1.0f, 2.0f, 3.0f), d);
                break;
            case 1:
                tween = Tween::LocalMoveZ(t, 0.6f, d).SetEase(Ease::OutBack);
                break;
            case 2:
                tween = Tween::LocalScale(t, 1.2f, d);
                break;
            case 3:
                tween = Tween::LocalRotate(t, Vector3(0.0f, 90.0f, 0.0f), d);
                break;
            case 4:
                tween = Tween::PunchScale(t, Vector3(0.3f), d, 10, 1.0f);
                break;
            case 5:
                tween = Tween::LocalPath(t, path, d).SetLookAhead(0.001f);
                break;
            case 6:
                tween = Tween::Float(0.0f, 1.0f, d, [&sink](float v) { sink.f = v; });
                break;
            case 7:
                tween = Tween::Int(0, 100, d, [&sink](int v) { sink.i = v; });
                break;
            case 8:
                tween = Tween::Color([&sink] { return sink.c; }, [&sink](engine::Color v) { sink.c = v; },
                                     engine::Color{1.0f, 0.9f, 0.0f, 1.0f}, d);
                break;
            default:
                tween = Tween::Move(t, Vector3(-1.0f, 0.0f, 4.0f), d).OnUpdate([&sink] { ++sink.i; });
                break;
        }
        tween.SetLoops(-1, n % 2 == 0 ? LoopType::Yoyo : LoopType::Restart);
    }
}

// Reports time per iteration (one frame) and allocations per frame; any allocation fails the run.
template <typename Frame>
void RunFrames(benchmark::State& state, Frame&& frame) {
    const std::size_t probe = Allocations();
    void* volatile memory = ::operator new(16);  // a zero below means something only if this counts
    ::operator delete(memory);
    if (Allocations() == probe) {
        state.SkipWithError("the allocation counter is not in effect");
        return;
    }
    for (int i = 0; i < 120; ++i) frame();  // warm up: every tween has started and looped
    const std::size_t before = Allocations();
    for (auto _ : state) frame();
    const std::size_t allocations = Allocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = static_cast<double>(engine::TweenSystem::Current().ActiveCount());
    if (allocations != 0) state.SkipWithError("the tween update allocated in steady state");
}

// The tween system's own per-frame pass.
void BM_TweenSystemUpdate1000(benchmark::State& state) {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    Sink sink;
    StartMix(objects, sink);
    engine::TweenSystem& system = engine::TweenSystem::Current();
    RunFrames(state, [&] { system.OnUpdate(kFrame); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TweenSystemUpdate1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Whole headless frames with the same load: what the tweens cost inside the frame loop.
void BM_WorldFrameWith1000Tweens(benchmark::State& state) {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    Sink sink;
    StartMix(objects, sink);
    RunFrames(state, [&] { world.Step(); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WorldFrameWith1000Tweens)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// 1,000 short tweens that each start a successor from their completion: slots are ended and
// reused every frame, which must not allocate either.
void BM_TweenChurn1000(benchmark::State& state) {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    struct Chain {
        engine::Transform* target = nullptr;
        float to = 1.0f;
        void Next() {
            to = -to;
            Tween::LocalMoveX(*target, to, 0.1f).OnComplete([this] { Next(); });
        }
    };
    std::vector<Chain> chains(kTweens);
    for (Chain& chain : chains) {
        chain.target = &engine::GameObject::Create("Churned")->transform();
        chain.Next();
    }
    RunFrames(state, [&] { world.Step(); });
}
BENCHMARK(BM_TweenChurn1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
