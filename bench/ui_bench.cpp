// Interface frame costs: a screen of panels, rows of labelled buttons, canvas groups and an event
// system, stepped with nothing changing (the common case), with a finger held still on it, and
// with one label changing every frame. Each reports heap allocations and layout passes per frame.

#include <benchmark/benchmark.h>
#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using crowdbus::support::g_Allocations;
using engine::GameObject;
namespace ui = engine::ui;

// The object is parented at creation, so the rect component is added to an object that is already
// in the hierarchy.
ui::RectTransform& AddRect(GameObject& parent, const char* name, engine::Vector2 position,
                           engine::Vector2 size) {
    GameObject* object = GameObject::Create(name, &parent.transform());
    ui::RectTransform* rect = object->AddComponent<ui::RectTransform>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return *rect;
}

// The anchors span the parent from corner to corner, so a zero size delta leaves the rect exactly
// as large as its parent.
void AddStretch(ui::RectTransform& rect) {
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
}

// Four panels of six rows of four labelled buttons: about 250 interface objects.
struct Screenful {
    // First label built (first panel, first row, first button); the label-changing benchmark
    // writes through it. It is a borrowed pointer, usable while the world that holds the object
    // lives.
    ui::Text* changing = nullptr;

    // Objects are created without naming a world, so RunFrames has its World in place before it
    // builds a Screenful.
    Screenful() {
        GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<ui::Canvas>();
        for (int p = 0; p < 4; ++p) {
            ui::RectTransform& panel = AddRect(*root, "Panel", {0, 0}, {0, 0});
            AddStretch(panel);
            // Just the first panel accepts interaction; the other three stay in the scene and load
            // the frame with non-interactable groups.
            panel.gameObject().AddComponent<ui::CanvasGroup>()->SetInteractable(p == 0);
            for (int r = 0; r < 6; ++r) {
                // Rows step down by 250 from 700, so the six sit at 700, 450, 200, -50, -300 and
                // -550; at 200 high they leave gaps of 50.
                ui::RectTransform& row = AddRect(panel.gameObject(), "Row",
                                                 {0, 700.0f - 250.0f * static_cast<float>(r)}, {10, 200});
                auto* group = row.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
                group->SetSpacing(20);
                group->SetChildForceExpandWidth(false);
                // The fitter takes the row's width from its preferred size, so the 10 passed above
                // is just a starting width.
                row.gameObject().AddComponent<ui::ContentSizeFitter>()->SetHorizontalFit(
                    ui::ContentSizeFitter::FitMode::PreferredSize);
                for (int b = 0; b < 4; ++b) {
                    ui::RectTransform& button = AddRect(row.gameObject(), "Button", {0, 0}, {0, 200});
                    button.gameObject().AddComponent<ui::Image>();
                    button.gameObject().AddComponent<ui::Button>();
                    ui::RectTransform& label = AddRect(button.gameObject(), "Label", {0, 0}, {0, 0});
                    AddStretch(label);
                    ui::Text* text = label.gameObject().AddComponent<ui::Text>();
                    // Numbers run from 1 to 24 within a panel and repeat in the next: row index 2,
                    // button index 3 gives 2 * 4 + 3 + 1 = 12. The colour tags make each label
                    // rich text.
                    text->SetText("Level <color=yellow>" + std::to_string(r * 4 + b + 1) + "</color>");
                    if (changing == nullptr) changing = text;
                }
            }
        }
    }
};

// Turns totals into per-frame averages: 5 allocations over 1,000 frames report 0.005. With zero
// frames the divisor becomes 1, which avoids dividing zero by zero.
void Report(benchmark::State& state, std::size_t allocations, std::uint64_t rebuilds, std::size_t frames) {
    const double n = frames == 0 ? 1.0 : static_cast<double>(frames);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / n);
    state.counters["layouts/frame"] = benchmark::Counter(static_cast<double>(rebuilds) / n);
}

template <typename Change>
void RunFrames(benchmark::State& state, bool holdFinger, Change&& change) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    engine::Screen::SetSize(1080, 1920);
    engine::ScriptedInput input;
    // The press lands at the centre of the 1080 by 1920 screen and is never released, so the
    // finger stays down through the warm-up and every measured frame.
    if (holdFinger) input.Press(1, {540, 960});
    world.SetInputSource(&input);
    engine::NullRenderer renderer;
    world.SetRenderer(&renderer);
    Screenful screen;
    // Ten unmeasured frames absorb the first layouts and start-up allocations; the rebuild
    // baseline below is taken after them, so they don't count.
    world.StepFrames(10);
    ui::InterfaceState& interface = ui::InterfaceState::Current();
    std::size_t allocations = 0;
    std::size_t frames = 0;
    const std::uint64_t rebuildsBefore = interface.rebuilds;
    for (auto _ : state) {
        // Runs before the allocation counter is sampled, so what it allocates is left out, though
        // its time still falls inside the timed loop. It receives the index of the measured frame,
        // starting at 0.
        change(screen, frames);
        const std::size_t before = g_Allocations.load(std::memory_order_relaxed);
        world.Step();
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, allocations, interface.rebuilds - rebuildsBefore, frames);
}

void BM_InterfaceFrameNothingChanges(benchmark::State& state) {
    RunFrames(state, false, [](Screenful&, std::size_t) {});
}
BENCHMARK(BM_InterfaceFrameNothingChanges)->Unit(benchmark::kMicrosecond);

void BM_InterfaceFrameFingerHeldStill(benchmark::State& state) {
    RunFrames(state, true, [](Screenful&, std::size_t) {});
}
BENCHMARK(BM_InterfaceFrameFingerHeldStill)->Unit(benchmark::kMicrosecond);

// A counter label that changes every frame: one layout pass a frame (text building is the
// caller's and outside the measured allocations).
void BM_InterfaceFrameOneLabelChanges(benchmark::State& state) {
    // Lives outside the callback, so the same buffer is reused from frame to frame.
    std::string text;
    RunFrames(state, false, [&text](Screenful& screen, std::size_t frame) {
        // Alternating two texts makes each frame's label differ from the one before, and their
        // different lengths change the label's preferred width too. Writing the same text each
        // frame would measure the unchanged case instead.
        text = (frame % 2 == 0) ? "Level 1" : "Level 10";
        screen.changing->SetText(text);
    });
}
BENCHMARK(BM_InterfaceFrameOneLabelChanges)->Unit(benchmark::kMicrosecond);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
