/*
 * Tests a scrolling list that shows many entries with a few reused items. The fixture builds a
 * canvas, mask, container and template, and hangs a probe on the template so that each item made
 * from it records the entry it was told to show. Tests then either move the list directly by a
 * normalized position or drag it with scripted input through a scroll rect. After a move, one
 * shared check compares each item's entry, slot and position, which must agree whatever the route
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/ScrollListOptimization.h"

using namespace MOLVE::UIFramework;
using engine::GameObject;
namespace ui = engine::ui;

namespace {

// An item's content handler that remembers what it was told.
class ProbeItem final : public engine::Component, public IScrollItem {
public:
    // Stays -1 until the list hands over an entry, so an item that was never filled fails the
    // lower bound in ExpectConsistent.
    int shown = -1;
    int updates = 0;
    int wakes = 0;
    int recycles = 0;
    void UpdateContent(int index) override {
        shown = index;
        ++updates;
    }
    void Wake() override { ++wakes; }
    void Recycle() override { ++recycles; }
};

// The fixture is constructed anew for each test, but the static local runs its initializer once
// per process, so the type is registered a single time.
void RegisterProbe() {
    static const bool once = [] {
        engine::RegisterComponentType<ProbeItem>("uitest::ProbeItem", {});
        return true;
    }();
    (void)once;
}

ui::RectTransform& Rect(GameObject& object, engine::Vector2 size) {
    auto* rect = object.AddComponent<ui::RectTransform>();
    rect->SetSizeDelta(size);
    return *rect;
}

// A vertical (or horizontal) list under a mask `visibleItems` item pitches long, on a 1080 x 1920
// screen; items are 100 long with a gap of 10.
class ScrollListTest : public ::testing::Test {
protected:
    static constexpr float kItem = 100;
    static constexpr float kGap = 10;
    static constexpr float kPitch = kItem + kGap;

    // The probe type is registered before Make puts it on the template, and the screen size is
    // fixed because the fling test presses around its centre, (540, 960).
    ScrollListTest() {
        RegisterProbe();
        engine::Screen::SetSize(1080, 1920);
        world.SetInputSource(&input);
    }

    // Builds the scene and steps once, so the items exist when it returns. The mask is
    // visibleItems pitches long: 3.5 gives 3.5 * 110 = 385. Without scrollRect, scroll stays null
    // and a test moves the list itself through ReorderItemsByPos.
    void Make(int num, float visibleItems, ListDirection direction = ListDirection::Vertical,
              bool scrollRect = false) {
        GameObject* events = GameObject::Create("EventSystem");
        events->AddComponent<ui::EventSystem>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        const bool vertical = direction == ListDirection::Vertical;
        const float maskLength = visibleItems * kPitch;
        GameObject* view = GameObject::Create("View", &canvas->transform());
        maskRect =
            &Rect(*view, vertical ? engine::Vector2(300, maskLength) : engine::Vector2(maskLength, 300));
        view->AddComponent<ui::Image>();
        auto* mask = view->AddComponent<ui::Mask>();
        if (scrollRect) scroll = view->AddComponent<ui::ScrollRect>();
        GameObject* container = GameObject::Create("Container", &view->transform());
        containerRect = &Rect(*container, {300, 100});
        GameObject* item = GameObject::Create("Item", &container->transform());
        templateRect = &Rect(*item, vertical ? engine::Vector2(300, kItem) : engine::Vector2(kItem, 300));
        item->AddComponent<ui::Image>();
        item->AddComponent<ProbeItem>();
        list = view->AddComponent<ScrollListOptimization>();
        // The list's fields are filled in before the world steps, since the items are made from
        // them.
        list->Container = containerRect;
        list->Mask = mask;
        list->Template = templateRect;
        list->Num = num;
        list->Spacing = kGap;
        list->Direction = direction;
        world.Step();
    }

    // Goes through the list's own rectangles, so the result is in slot order and leaves out the
    // template, which also carries a ProbeItem.
    std::vector<ProbeItem*> Items() const {
        std::vector<ProbeItem*> items;
        for (const auto& rect : list->listItemRect())
            items.push_back(rect.Get()->gameObject().GetComponent<ProbeItem>());
        return items;
    }
    // The entries shown, by slot.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (const ProbeItem* item : Items()) shown.push_back(item->shown);
        return shown;
    }
    // Gives up the slot order, so a run of entries can be compared with Range even when it starts
    // in the middle of the slots.
    std::vector<int> Sorted() const {
        std::vector<int> shown = Shown();
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    static std::vector<int> Range(int first, int count) {
        std::vector<int> r;
        for (int i = 0; i < count; ++i) r.push_back(first + i);
        return r;
    }
    // Every item sits at its entry's place, knows it, and slot s shows an entry s modulo the count.
    void ExpectConsistent() const {
        // Positions are measured from the container's middle. With ten entries the container is
        // 1100 long, so for a half size of 550 entry 0 sits at 550 - 50 = 500 and entry 9 at 500 -
        // 990 = -490.
        const float half = list->containerHalfSize();
        const int count = list->numItems();
        for (int s = 0; s < count; ++s) {
            const ui::RectTransform* rect = list->listItemRect()[static_cast<std::size_t>(s)].Get();
            const ProbeItem* item = rect->gameObject().GetComponent<ProbeItem>();
            // These two are fatal because the modulo and position checks below mean nothing for an
            // entry outside the list.
            ASSERT_GE(item->shown, 0);
            ASSERT_LT(item->shown, list->Num);
            // An item moves only by whole multiples of the item count. With six items, slot 1 can
            // show entry 1, 7 or 13, but not 2.
            EXPECT_EQ(item->shown % count, s) << "slot " << s;
            EXPECT_EQ(list->EntryOf(*rect), item->shown);
            const float along = half - kItem / 2 - static_cast<float>(item->shown) * kPitch;
            if (list->Direction == ListDirection::Vertical) {
                EXPECT_NEAR(rect->anchoredPosition().y, along, 1e-3f) << "slot " << s;
            } else {
                // The sign flips because later entries lie to the right, where x grows, while in a
                // vertical list they lie lower, where y shrinks.
                EXPECT_NEAR(rect->anchoredPosition().x, -along, 1e-3f) << "slot " << s;
            }
        }
    }

    engine::World world;
    engine::ScriptedInput input;
    ScrollListOptimization* list = nullptr;
    ui::ScrollRect* scroll = nullptr;
    ui::RectTransform* maskRect = nullptr;
    ui::RectTransform* containerRect = nullptr;
    ui::RectTransform* templateRect = nullptr;
};

// 3.5 pitches touch four entries when rounded up, and the list makes two more than that, hence six
// items for ten entries.
TEST_F(ScrollListTest, TenEntriesThreeAndAHalfVisibleMakeSixItemsAndEndOnTheLastSix) {
    Make(10, 3.5f);
    EXPECT_EQ(list->numVisible(), 4);
    EXPECT_EQ(list->numItems(), 6);
    EXPECT_FLOAT_EQ(list->templateSize(), kPitch);
    EXPECT_FLOAT_EQ(containerRect->rect().height, 10 * kPitch);
    EXPECT_EQ(Shown(), Range(0, 6)) << "made in order, one per slot";
    EXPECT_FALSE(templateRect->gameObject().ActiveSelf()) << "the template is put away";
    for (const ProbeItem* item : Items()) EXPECT_EQ(item->wakes, 1);
    // The list's start lines up with the mask's: the container's top on the mask's top.
    EXPECT_NEAR(containerRect->ScreenRect().yMax(), maskRect->ScreenRect().yMax(), 1e-2f);
    ExpectConsistent();

    list->ReorderItemsByPos(1);  // a vertical list's top
    EXPECT_EQ(Sorted(), Range(0, 6));
    ExpectConsistent();
    list->ReorderItemsByPos(0);  // its end
    EXPECT_EQ(Sorted(), Range(4, 6));
    // The last six entries are 4 to 9. Entry 6 falls in slot 6 % 6 = 0 and 9 in slot 3, while 4
    // and 5 stay in their own slots, so four items move and two do not.
    EXPECT_EQ(Shown(), (std::vector<int>{6, 7, 8, 9, 4, 5})) << "each slot keeps its residue";
    ExpectConsistent();
}

// The mask would take six items, but three entries cap the count at three. The whole list is then
// on show, so no position, not even one outside 0 to 1, may change which entries appear.
TEST_F(ScrollListTest, FewerEntriesThanSlotsMakeOneItemEachAndNeverGoPastTheLast) {
    Make(3, 3.5f);
    EXPECT_EQ(list->numItems(), 3);
    EXPECT_EQ(Shown(), Range(0, 3));
    for (const float pos : {1.0f, 0.5f, 0.0f, -0.7f, 1.8f}) {
        list->ReorderItemsByPos(pos);
        EXPECT_EQ(Sorted(), Range(0, 3)) << "at " << pos;
        ExpectConsistent();
    }
}

// An elastic pull can report a position below 0 or above 1. The first entry shown must then be
// held between 0 and 10 - 6 = 4.
TEST_F(ScrollListTest, PulledPastEitherEndTheItemsStayOnRealEntries) {
    Make(10, 3.5f);
    list->ReorderItemsByPos(-0.4f);  // stretched past the bottom
    EXPECT_EQ(Sorted(), Range(4, 6));
    list->ReorderItemsByPos(1.4f);  // past the top
    EXPECT_EQ(Sorted(), Range(0, 6));
    ExpectConsistent();
}

// The ends are the reverse of a vertical list's: position 0 shows entries 0 to 5 and position 1
// shows 4 to 9.
TEST_F(ScrollListTest, AHorizontalListStartsAtZero) {
    Make(10, 3.5f, ListDirection::Horizontal);
    EXPECT_FLOAT_EQ(containerRect->rect().width, 10 * kPitch);
    list->ReorderItemsByPos(0);
    EXPECT_EQ(Sorted(), Range(0, 6));
    list->ReorderItemsByPos(1);
    EXPECT_EQ(Sorted(), Range(4, 6));
    ExpectConsistent();
    EXPECT_NEAR(containerRect->ScreenRect().x, maskRect->ScreenRect().x, 1e-2f) << "left edges together";
}

// Both the template's height and the spacing have to be 0 to bring the pitch to 0. SetNum then
// rebuilds the list with those values, and a reorder on the empty list must also do nothing.
TEST_F(ScrollListTest, AnItemOfNoLengthMakesNoItemsAndNothingDividesByZero) {
    Make(10, 3.5f);
    templateRect->SetSizeDelta({300, 0});
    list->Spacing = 0;
    list->SetNum(12);
    EXPECT_EQ(list->numItems(), 0);
    list->ReorderItemsByPos(0.5f);
    EXPECT_TRUE(list->listItemRect().empty());
}

TEST_F(ScrollListTest, SettingTheCountMakesTheItemsAgainAndLetsTheOldOnesGo) {
    Make(10, 3.5f);
    const std::vector<ProbeItem*> old = Items();
    list->SetNum(40);
    // Read before the next step, while the old items can still be reached; the child count at the
    // end shows that they have left the container.
    for (const ProbeItem* item : old) EXPECT_EQ(item->recycles, 1);
    world.Step();
    // The count follows the mask and the pitch, not the number of entries, so going from 10 to 40
    // entries still gives six items.
    EXPECT_EQ(list->numItems(), 6);
    EXPECT_FLOAT_EQ(containerRect->rect().height, 40 * kPitch);
    EXPECT_EQ(Shown(), Range(0, 6));
    EXPECT_EQ(containerRect->gameObject().transform().ChildCount(), 7) << "the template and six items";
}

// A fling across a long list: at every frame the items are the run of entries the view is over,
// each placed at its own entry, and the list comes to rest on its last entries.
TEST_F(ScrollListTest, AFastFlingKeepsEveryItemOnTheEntryInView) {
    Make(200, 3.5f, ListDirection::Vertical, true);
    ASSERT_NE(scroll, nullptr);
    const engine::Vector2 centre(540, 960);
    // The mask does not move, so its top is taken once, and each frame's scroll offset is the
    // container's top less this value.
    const float maskTop = maskRect->ScreenRect().yMax();
    const float maskLength = maskRect->ScreenRect().height;
    int frames = 0;
    int maxFirst = 0;
    for (int fling = 0; fling < 6; ++fling) {
        // Input is scripted for the frame the next Step will run, hence Frame() + 1. Each fling
        // presses 150 below the centre, moves 100 up per frame for three frames to 150 above it,
        // and lets go while still moving.
        input.Press(world.Frame() + 1, centre + engine::Vector2(0, -150));
        world.Step();
        for (int i = 1; i <= 3; ++i) {
            input.Move(world.Frame() + 1,
                       centre + engine::Vector2(0, -150.0f + 100.0f * static_cast<float>(i)));
            world.Step();
        }
        input.Release(world.Frame() + 1);
        world.Step();
        // Ninety frames per fling follow the list as it coasts, and the next press comes after
        // them, so six flings are checked over 540 frames.
        for (int f = 0; f < 90; ++f, ++frames) {
            world.Step();
            ExpectConsistent();
            // A fatal check inside ExpectConsistent leaves only that function, so the loop has to
            // stop here itself; this also keeps one bad frame from repeating its failure hundreds
            // of times.
            if (HasFatalFailure() || HasFailure()) return;
            // The entries at the mask's top and bottom edges are among those shown.
            const float offset = containerRect->ScreenRect().yMax() - maskTop;
            // At an offset of 250 the top edge is over entry floor(250 / 110) = 2 and the bottom
            // edge over floor(635 / 110) = 5. The clamp covers frames where the list is pulled
            // past an end and an edge lies over no entry.
            const int atTop = std::clamp(static_cast<int>(std::floor(offset / kPitch)), 0, 199);
            const int atBottom =
                std::clamp(static_cast<int>(std::floor((offset + maskLength) / kPitch)), 0, 199);
            const std::vector<int> shown = Sorted();
            EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), atTop))
                << "frame " << frames << " top " << atTop;
            EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), atBottom))
                << "frame " << frames << " bottom " << atBottom;
            // Slots hold different residues, so the six entries differ; a span of 5 then means
            // there is no gap between them.
            EXPECT_EQ(shown.back() - shown.front(), 5) << "a run of six";
            maxFirst = std::max(maxFirst, shown.front());
        }
    }
    // Guards the test itself: if the input never moved the list, all the checks above would pass
    // on the first six entries.
    EXPECT_GT(maxFirst, 20) << "the flings went a long way";
}

}  // namespace
