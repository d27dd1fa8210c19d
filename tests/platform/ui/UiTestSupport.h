#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {
// Readable failure messages for rectangles.
void PrintTo(const Rect& rect, std::ostream* os);
}  // namespace engine

namespace uitest {

// Placement of a test rectangle under its parent.
struct Placement {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 anchoredPosition{0.0f, 0.0f};
    engine::Vector2 sizeDelta{100.0f, 100.0f};
};

// A centred, fixed-size rectangle at `position` (relative to the parent's centre).
Placement Centred(engine::Vector2 position, engine::Vector2 size);
// Fills the parent.
Placement Stretch();

// A headless world on a 1080 x 1920 screen with scripted input; fixtures from
// tests/platform/ui/fixtures. Restores the screen afterwards.
class UiTest : public ::testing::Test {
protected:
    UiTest();
    ~UiTest() override;

    engine::ui::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
    engine::ui::RectTransform& MakeRect(engine::GameObject& parent, const std::string& name,
                                        const Placement& placement);
    engine::ui::Image& MakeImage(engine::GameObject& parent, const std::string& name,
                                 const Placement& placement);
    // An image with a button on it; `clicks` counts its clicks.
    engine::ui::Button& MakeButton(engine::GameObject& parent, const std::string& name,
                                   const Placement& placement, int* clicks = nullptr);
    engine::ui::EventSystem& MakeEventSystem();
    // Instantiates a template from JSON text into the active scene.
    engine::GameObject* FromJson(std::string_view json, const std::string& file = "inline.json");

    // The screen point at the centre of a rectangle.
    static engine::Vector2 CentreOf(const engine::ui::RectTransform& rect);
    // A press at the next frame, a release `holdFrames` later; steps until after the release.
    void TapAndStep(engine::Vector2 point, int holdFrames = 1);

    engine::World world;
    engine::ScriptedInput input;
};

}  // namespace uitest
