#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

// Stands for a scroll view: it takes drags that start on the buttons inside it.
class DragCatcher final : public engine::Component,
                          public ui::IBeginDragHandler,
                          public ui::IDragHandler,
                          public ui::IEndDragHandler {
public:
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(ui::PointerEventData&) override { ++begins; }
    void OnDrag(ui::PointerEventData&) override { ++drags; }
    void OnEndDrag(ui::PointerEventData&) override { ++ends; }
};

class EventSystemTest : public UiTest {
protected:
    ui::EventSystem& events = MakeEventSystem();
    ui::Canvas& canvas = MakeCanvas();

    void Press(Vector2 at) {
        input.Press(world.Frame() + 1, at);
        world.Step();
    }
    void MoveTo(Vector2 at) {
        input.Move(world.Frame() + 1, at);
        world.Step();
    }
    void Release() {
        input.Release(world.Frame() + 1);
        world.Step();
    }
    std::vector<std::string> HitNames(Vector2 at) {
        std::vector<ui::RaycastResult> hits;
        events.RaycastAll(at, hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.gameObject.Get()->Name());
        return names;
    }
};

TEST_F(EventSystemTest, TheLaterSiblingIsOnTopWhereButtonsOverlap) {
    int clicksA = 0, clicksB = 0;
    MakeButton(canvas.gameObject(), "A", Centred({0, 0}, {300, 300}), &clicksA);
    MakeButton(canvas.gameObject(), "B", Centred({200, 0}, {300, 300}), &clicksB);
    // A covers x 390..690, B covers 590..890.

    EXPECT_EQ(HitNames({640, 960}), (std::vector<std::string>{"B", "A"}));
    TapAndStep({640, 960});
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);

    TapAndStep({450, 960});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);

    TapAndStep({100, 100});
    EXPECT_EQ(clicksA + clicksB, 2);
}

TEST_F(EventSystemTest, AHigherSortingOrderCanvasIsOnTop) {
    int low = 0, high = 0;
    canvas.SetSortingOrder(1);
    MakeButton(canvas.gameObject(), "High", Centred({0, 0}, {300, 300}), &high);
    ui::Canvas& other = MakeCanvas("Other", 0);
    MakeButton(other.gameObject(), "Low", Centred({0, 0}, {300, 300}), &low);

    TapAndStep({540, 960});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);

    other.SetSortingOrder(2);
    TapAndStep({540, 960});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 1);

    // With equal orders the canvas enabled later draws, and is hit, on top.
    other.SetSortingOrder(1);
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"Low", "High"}));
}

TEST_F(EventSystemTest, ANestedCanvasThatOverridesSortingIsHitInItsOwnPlace) {
    int nestedClicks = 0, otherClicks = 0;
    ui::RectTransform& holder = MakeRect(canvas.gameObject(), "Holder", Stretch());
    ui::Canvas* nested = holder.gameObject().AddComponent<ui::Canvas>();
    MakeButton(holder.gameObject(), "Nested", Centred({0, 0}, {300, 300}), &nestedClicks);
    ui::Canvas& other = MakeCanvas("Other", 1);
    MakeButton(other.gameObject(), "OtherButton", Centred({0, 0}, {300, 300}), &otherClicks);

    TapAndStep({540, 960});
    EXPECT_EQ(otherClicks, 1) << "without overriding, the nested canvas draws with its parent (order 0)";

    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(5);
    TapAndStep({540, 960});
    EXPECT_EQ(nestedClicks, 1);
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(EventSystemTest, ADragTakenByAScrollingParentCancelsTheClick) {
    int clicks = 0;
    ui::Image& list = MakeImage(canvas.gameObject(), "List", Centred({0, 0}, {600, 600}));
    DragCatcher* catcher = list.gameObject().AddComponent<DragCatcher>();
    MakeButton(list.gameObject(), "Item", Centred({0, 0}, {300, 100}), &clicks);

    Press({540, 960});
    MoveTo({545, 960});  // within the drag threshold
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(catcher->begins, 0);

    Press({540, 960});
    MoveTo({540, 990});
    MoveTo({540, 960});
    Release();
    EXPECT_EQ(clicks, 1) << "released over the button, but the list took the drag";
    EXPECT_EQ(catcher->begins, 1);
    EXPECT_EQ(catcher->drags, 2);
    EXPECT_EQ(catcher->ends, 1);
}

TEST_F(EventSystemTest, AClickNeedsTheReleaseOverThePressedElement) {
    int clicksA = 0, clicksB = 0;
    MakeButton(canvas.gameObject(), "A", Centred({-200, 0}, {300, 300}), &clicksA);
    MakeButton(canvas.gameObject(), "B", Centred({200, 0}, {300, 300}), &clicksB);
    const Vector2 onA{340, 960}, onB{740, 960}, nowhere{540, 200};

    Press(onA);
    EXPECT_EQ(clicksA, 0) << "the press alone does not click";
    Release();
    EXPECT_EQ(clicksA, 1);

    Press(onA);
    MoveTo(onB);
    Release();
    EXPECT_EQ(clicksA, 1) << "released over another button";
    EXPECT_EQ(clicksB, 0) << "the other button was never pressed";

    Press(onA);
    MoveTo(nowhere);
    Release();
    EXPECT_EQ(clicksA, 1) << "released over nothing";

    Press(onA);
    MoveTo(nowhere);
    MoveTo(onA);
    Release();
    EXPECT_EQ(clicksA, 2) << "came back before releasing";
}

TEST_F(EventSystemTest, ANonInteractableButtonGetsNoClickAndStillBlocksWhatIsBelow) {
    int below = 0, disabled = 0;
    MakeButton(canvas.gameObject(), "Below", Centred({0, 0}, {400, 400}), &below);
    ui::Button& top = MakeButton(canvas.gameObject(), "Top", Centred({0, 0}, {200, 200}), &disabled);
    top.SetInteractable(false);

    TapAndStep({540, 960});
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    EXPECT_EQ(top.currentSelectionState(), ui::Selectable::SelectionState::Disabled);
    EXPECT_EQ(top.targetGraphic()->tint(), top.colors().disabledColor);

    top.SetInteractable(true);
    TapAndStep({540, 960});
    EXPECT_EQ(disabled, 1);
}

TEST_F(EventSystemTest, AGroupThatIsNotInteractableDisablesTheButtonsBelowIt) {
    int clicks = 0;
    ui::RectTransform& panel = MakeRect(canvas.gameObject(), "Panel", Stretch());
    ui::CanvasGroup* group = panel.gameObject().AddComponent<ui::CanvasGroup>();
    ui::Button& button = MakeButton(panel.gameObject(), "Button", Centred({0, 0}, {200, 200}), &clicks);
    group->SetInteractable(false);
    EXPECT_FALSE(button.IsInteractable());
    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 0);

    group->SetInteractable(true);
    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AnInvisibleGroupThatBlocksSwallowsPressesMeantForWhatIsBelow) {
    int clicks = 0;
    MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {200, 200}), &clicks);
    // A hidden panel over it: fully transparent, with a full-screen backdrop.
    ui::Image& backdrop = MakeImage(canvas.gameObject(), "Panel", Stretch());
    ui::CanvasGroup* group = backdrop.gameObject().AddComponent<ui::CanvasGroup>();
    group->SetAlpha(0.0f);

    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(HitNames({540, 960}).front(), "Panel");

    // Hidden the way panels hide: transparent, not blocking, not interactable.
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, MasksClipHitsToTheirRectangle) {
    int behind = 0, clipped = 0;
    MakeButton(canvas.gameObject(), "Behind", Centred({0, 0}, {800, 200}), &behind);
    ui::Image& viewport = MakeImage(canvas.gameObject(), "Viewport", Centred({0, 0}, {200, 200}));
    viewport.SetRaycastTarget(false);
    viewport.gameObject().AddComponent<ui::Mask>();
    // 600 wide, but only the middle 200 show through the viewport.
    MakeButton(viewport.gameObject(), "Item", Centred({0, 0}, {600, 100}), &clipped);

    TapAndStep({540, 960});
    EXPECT_EQ(clipped, 1);
    TapAndStep({540 + 250, 960});
    EXPECT_EQ(clipped, 1) << "outside the mask the item is not there";
    EXPECT_EQ(behind, 1) << "and what is behind it takes the tap";
}

TEST_F(EventSystemTest, ALabelOnAButtonPassesTheTapToTheButton) {
    int clicks = 0;
    ui::Button& button = MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 120}), &clicks);
    ui::RectTransform& label = MakeRect(button.gameObject(), "Label", Stretch());
    label.gameObject().AddComponent<ui::Text>()->SetText("Go");

    EXPECT_EQ(HitNames({540, 960}).front(), "Label");
    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressingSelectsAndPressingElsewhereDeselects) {
    ui::Button& button = MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 300}));
    Press({540, 960});
    EXPECT_EQ(events.currentSelectedGameObject(), &button.gameObject());
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.targetGraphic()->tint(), button.colors().pressedColor);

    MoveTo({100, 100});
    EXPECT_FALSE(button.IsPressed()) << "pressed only while the pointer is over it";
    MoveTo({540, 960});
    Release();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(button.IsSelected()) << "the button stays selected after the click";
    EXPECT_EQ(button.targetGraphic()->tint(), button.colors().selectedColor);

    Press({100, 100});
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    Release();
    EXPECT_EQ(button.targetGraphic()->tint(), button.colors().normalColor);
}

TEST_F(EventSystemTest, ADeactivatedSelectionIsLetGo) {
    ui::Button& button = MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 300}));
    TapAndStep({540, 960});
    ASSERT_EQ(events.currentSelectedGameObject(), &button.gameObject());
    button.gameObject().SetActive(false);
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);

    events.SetSelectedGameObject(&canvas.gameObject());
    engine::Destroy(&canvas.gameObject());
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr) << "a destroyed selection reads as none";
}

TEST_F(EventSystemTest, AButtonDestroyedWhilePressedIsNotClicked) {
    int clicks = 0;
    ui::Button& button = MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 300}), &clicks);
    Press({540, 960});
    engine::Destroy(&button.gameObject());
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(events.pointer().pointerPress.Get());
}

TEST_F(EventSystemTest, AThrowingListenerIsLoggedAndTheNextTapStillWorks) {
    int clicks = 0;
    ui::Button& button = MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 300}), &clicks);
    button.onClick.Add([] { throw std::runtime_error("listener broke"); });
    engine::LogCapture capture;

    TapAndStep({540, 960});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "listener broke"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());

    TapAndStep({540, 960});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PointerOverGameObjectOnlyWhileTouchingAnElement) {
    MakeButton(canvas.gameObject(), "Button", Centred({0, 0}, {300, 300}));
    EXPECT_FALSE(events.IsPointerOverGameObject());
    Press({540, 960});
    EXPECT_TRUE(events.IsPointerOverGameObject());
    MoveTo({100, 100});
    EXPECT_FALSE(events.IsPointerOverGameObject());
    Release();
    world.Step();
    EXPECT_FALSE(events.IsPointerOverGameObject());
}

TEST_F(EventSystemTest, OnlyTheFirstEnabledEventSystemIsCurrent) {
    EXPECT_EQ(ui::EventSystem::current(), &events);
    ui::EventSystem& second = MakeEventSystem();
    EXPECT_EQ(ui::EventSystem::current(), &events);
    events.SetEnabled(false);
    EXPECT_EQ(ui::EventSystem::current(), &second);
}

TEST_F(EventSystemTest, ButtonsBuiltFromATemplateAreClickable) {
    GameObject* source = engine::Resources::LoadTemplate("UI/TwoButtons");
    ASSERT_NE(source, nullptr);
    GameObject* panel = engine::Instantiate(*source);
    ui::Button* play = panel->transform().Find("Play")->gameObject().GetComponent<ui::Button>();
    ui::Button* quit = panel->transform().Find("Quit")->gameObject().GetComponent<ui::Button>();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(quit, nullptr);
    int plays = 0, quits = 0;
    play->onClick.Add([&] { ++plays; });
    quit->onClick.Add([&] { ++quits; });
    EXPECT_FALSE(quit->interactable());

    TapAndStep(CentreOf(*play->gameObject().GetComponent<ui::RectTransform>()));
    TapAndStep(CentreOf(*quit->gameObject().GetComponent<ui::RectTransform>()));
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace uitest
