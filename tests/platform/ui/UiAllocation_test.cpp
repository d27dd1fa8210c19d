#include <gtest/gtest.h>
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {
using crowdbus::support::g_Allocations;
}  // namespace

namespace uitest {
namespace {

namespace ui = engine::ui;

class UiAllocation : public UiTest {};

TEST_F(UiAllocation, SteadyFramesWithAHeldPointerAllocateNothing) {
    const std::size_t atStart = g_Allocations.load();
    ui::EventSystem& events = MakeEventSystem();
    ui::Canvas& canvas = MakeCanvas();
    ui::RectTransform& safe = MakeRect(canvas.gameObject(), "Safe", Stretch());
    safe.gameObject().AddComponent<ui::SafeArea>();
    safe.gameObject().AddComponent<ui::CanvasGroup>()->SetAlpha(0.9f);
    ui::RectTransform& row = MakeRect(safe.gameObject(), "Row", Centred({0, -600}, {10, 10}));
    auto* group = row.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    group->SetChildControlWidth(true);
    group->SetChildForceExpandWidth(false);
    row.gameObject().AddComponent<ui::ContentSizeFitter>()->SetHorizontalFit(
        ui::ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 3; ++i) {
        ui::Button& b = MakeButton(row.gameObject(), "Button", Centred({0, 0}, {0, 200}));
        ui::RectTransform& label = MakeRect(b.gameObject(), "Label", Stretch());
        label.gameObject().AddComponent<ui::Text>()->SetText("Level <color=red>" + std::to_string(i + 1) +
                                                             "</color>");
    }
    ui::Image& viewport = MakeImage(safe.gameObject(), "Viewport", Centred({0, 300}, {400, 400}));
    viewport.gameObject().AddComponent<ui::Mask>();
    ui::Image& track = MakeImage(viewport.gameObject(), "Track", Centred({0, 0}, {600, 60}));
    track.gameObject().AddComponent<ui::Slider>();

    std::vector<ui::RaycastResult> hits;
    hits.reserve(16);
    // Hold the pointer and sweep it back and forth over the controls.
    const std::int64_t start = world.Frame() + 1;
    input.Press(start, {540, 1260});
    for (int f = 1; f < 200; ++f) {
        const float x = 300.0f + static_cast<float>(f % 40) * 12.0f;
        input.Move(start + f, {x, f % 3 == 0 ? 360.0f : 1260.0f - static_cast<float>(f % 5) * 60.0f});
    }
    world.StepFrames(20);  // warm: caches, scratch buffers, glyph metrics

    ASSERT_GT(g_Allocations.load(), atStart) << "the counter sees allocations";
    const std::size_t before = g_Allocations.load();
    for (int f = 0; f < 60; ++f) {
        world.Step();
        events.RaycastAll({540, 360}, hits);
        (void)events.IsPointerOverGameObject();
    }
    EXPECT_EQ(g_Allocations.load() - before, 0u);
}

TEST_F(UiAllocation, ALabelThatChangesEveryFrameLaysOutAgainWithoutAllocating) {
    ui::Canvas& canvas = MakeCanvas();
    ui::RectTransform& row = MakeRect(canvas.gameObject(), "Row", Centred({0, 0}, {10, 100}));
    row.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->SetChildForceExpandWidth(false);
    row.gameObject().AddComponent<ui::ContentSizeFitter>()->SetHorizontalFit(
        ui::ContentSizeFitter::FitMode::PreferredSize);
    ui::Text* label =
        MakeRect(row.gameObject(), "Count", Centred({0, 0}, {10, 100})).gameObject().AddComponent<ui::Text>();
    const std::string texts[2] = {"<b>7</b> / 40", "<b>12</b> / 40"};
    for (int f = 0; f < 20; ++f) {  // warm: both texts laid out at least once
        label->SetText(texts[f % 2]);
        world.Step();
    }
    const float wide = row.rect().width;

    const std::size_t before = g_Allocations.load();
    for (int f = 0; f <= 60; ++f) {
        label->SetText(texts[f % 2]);
        world.Step();
    }
    EXPECT_EQ(g_Allocations.load() - before, 0u);
    // It did lay out again: the row is sized to the last, shorter text.
    EXPECT_LT(row.rect().width, wide);
}

}  // namespace
}  // namespace uitest
