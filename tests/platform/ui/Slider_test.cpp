#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Image.h"

namespace uitest {
namespace {

using engine::Vector2;
namespace ui = engine::ui;

class SliderTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();
    // A 600 x 60 track in the middle of the screen: x 240..840.
    ui::Image& track = MakeImage(canvas.gameObject(), "Track", Centred({0, 0}, {600, 60}));
    ui::RectTransform& fillArea = MakeRect(track.gameObject(), "FillArea", Stretch());
    ui::Image& fill = MakeImage(fillArea.gameObject(), "Fill", Stretch());
    ui::Slider& slider = *track.gameObject().AddComponent<ui::Slider>();
    std::vector<float> heard;

    SliderTest() {
        slider.SetFillRect(&fill.rectTransform());
        slider.onValueChanged.Add([this](float v) { heard.push_back(v); });
    }
};

TEST_F(SliderTest, TheValueStaysInTheRangeAndRoundsHalfToEvenForWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1, false, 0.5f, 0.5f},      {0, 1, false, 2, 1},     {0, 1, false, -3, 0},
        {0, 10, true, 2.5f, 2},         {0, 10, true, 3.5f, 4},  {0, 10, true, 2.6f, 3},
        {0, 10, true, 11, 10},          {0, 10, true, -0.4f, 0}, {10, 0, false, 5, 5},
        {10, 0, false, 20, 10},         {10, 0, false, -1, 0},   {0, 1, false, nan, 0},
        {0.4f, 0.6f, true, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.set);
        slider.SetMinValue(c.min);
        slider.SetMaxValue(c.max);
        slider.SetWholeNumbers(c.whole);
        slider.SetValue(c.set);
        EXPECT_EQ(slider.value(), c.expected);
    }
}

TEST_F(SliderTest, ListenersHearRealChangesOnly) {
    slider.SetMaxValue(10);
    slider.SetValue(4);
    slider.SetValue(4);
    slider.SetValueWithoutNotify(6);
    slider.SetValue(40);           // clamped to 10
    slider.SetMaxValue(8);         // the range moves under the value
    slider.SetWholeNumbers(true);  // already whole
    EXPECT_EQ(heard, (std::vector<float>{4, 10, 8}));
}

TEST_F(SliderTest, TheFillFollowsTheValue) {
    slider.SetValue(0.25f);
    EXPECT_EQ(fill.rectTransform().anchorMax(), Vector2(0.25f, 1));
    EXPECT_NEAR(fill.rectTransform().ScreenRect().width, 150.0f, 1e-3f);

    slider.SetDirection(ui::Slider::Direction::RightToLeft);
    EXPECT_EQ(fill.rectTransform().anchorMin(), Vector2(0.75f, 0));
    EXPECT_EQ(fill.rectTransform().anchorMax(), Vector2(1, 1));

    fill.SetType(ui::Image::Type::Filled);
    slider.SetValue(0.6f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.6f);
    EXPECT_EQ(fill.rectTransform().anchorMax(), Vector2(1, 1)) << "a filled image fills, it is not squeezed";
}

TEST_F(SliderTest, PressingAndDraggingAlongTheTrackSetsTheValue) {
    MakeEventSystem();
    input.Press(1, {390, 960});  // a quarter along
    world.Step();
    EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
    input.Move(2, {395, 960});  // no drag threshold for a slider
    world.Step();
    EXPECT_NEAR(slider.value(), 155.0f / 600.0f, 1e-4f);
    input.Move(3, {2000, 960});  // past the end
    world.Step();
    EXPECT_EQ(slider.value(), 1.0f);
    input.Release(4);
    world.Step();

    slider.SetInteractable(false);
    TapAndStep({300, 960});
    EXPECT_EQ(slider.value(), 1.0f);
}

TEST_F(SliderTest, AnAuthoredValueOutsideTheRangeIsSettledQuietly) {
    engine::GameObject* root = FromJson(R"({"name": "UI", "components": [{"type": "engine::ui::Canvas"}],
        "children": [{"name": "Bar", "components": [{"type": "engine::ui::Image"},
            {"type": "engine::ui::Slider", "minValue": 1, "maxValue": 5, "wholeNumbers": true, "value": 9,
             "fillRect": "@Bar/Fill"}],
          "children": [{"name": "Fill", "components": [{"type": "engine::ui::RectTransform"}]}]}]})");
    ASSERT_NE(root, nullptr);
    ui::Slider* bar = root->transform().Find("Bar")->gameObject().GetComponent<ui::Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 5.0f);
    EXPECT_EQ(bar->normalizedValue(), 1.0f);
    ASSERT_NE(bar->fillRect(), nullptr);
    EXPECT_EQ(bar->fillRect()->anchorMax(), Vector2(1, 1));
    bar->SetNormalizedValue(0.5f);
    EXPECT_EQ(bar->value(), 3.0f);
}

}  // namespace
}  // namespace uitest
