#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/CanvasTraversal.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"

namespace uitest {
namespace {

using engine::GameObject;
namespace ui = engine::ui;

struct GroupSetup {
    float alpha;
    bool interactable;
    bool blocks;
    bool ignoreParents;
};

struct InheritCase {
    const char* label;
    GroupSetup outer;
    GroupSetup inner;
    float alpha;
    bool interactable;
    bool blocks;
};

class CanvasGroupTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();

    static ui::CanvasGroup& AddGroup(GameObject& object, const GroupSetup& setup) {
        ui::CanvasGroup* g = object.AddComponent<ui::CanvasGroup>();
        g->SetAlpha(setup.alpha);
        g->SetInteractable(setup.interactable);
        g->SetBlocksRaycasts(setup.blocks);
        g->SetIgnoreParentGroups(setup.ignoreParents);
        return *g;
    }
};

TEST_F(CanvasGroupTest, ValuesCombineDownTheHierarchyUntilAGroupIgnoresItsParents) {
    const InheritCase cases[] = {
        {"alphas multiply", {0.5f, true, true, false}, {0.5f, true, true, false}, 0.25f, true, true},
        {"one not interactable", {1.0f, false, true, false}, {1.0f, true, true, false}, 1.0f, false, true},
        {"one not blocking", {1.0f, true, true, false}, {0.8f, true, false, false}, 0.8f, true, false},
        {"inner ignores the outer", {0.2f, false, false, false}, {0.5f, true, true, true}, 0.5f, true, true},
    };
    for (const InheritCase& c : cases) {
        SCOPED_TRACE(c.label);
        ui::RectTransform& outer = MakeRect(canvas.gameObject(), "Outer", Stretch());
        ui::RectTransform& inner = MakeRect(outer.gameObject(), "Inner", Stretch());
        ui::Image& image = MakeImage(inner.gameObject(), "Image", Stretch());
        image.SetColor({1, 0, 0, 0.5f});
        AddGroup(outer.gameObject(), c.outer);
        AddGroup(inner.gameObject(), c.inner);

        const ui::CanvasGroup::State s = ui::CanvasGroup::Inherited(image.gameObject());
        EXPECT_FLOAT_EQ(s.alpha, c.alpha);
        EXPECT_EQ(s.interactable, c.interactable);
        EXPECT_EQ(s.blocksRaycasts, c.blocks);
        EXPECT_FLOAT_EQ(image.EffectiveColor().a, 0.5f * c.alpha);

        // The traversal the renderer and the raycaster use agrees.
        bool seen = false;
        ui::CanvasTraversal traversal;
        traversal.ForEach([&](const ui::DrawItem& item) {
            if (item.graphic != &image) return;
            seen = true;
            EXPECT_FLOAT_EQ(item.alpha, c.alpha);
            EXPECT_EQ(item.interactable, c.interactable);
            EXPECT_EQ(item.blocksRaycasts, c.blocks);
        });
        EXPECT_TRUE(seen);
        engine::DestroyImmediate(&outer.gameObject());
    }
}

TEST_F(CanvasGroupTest, AlphaIsClampedAndADisabledGroupHasNoEffect) {
    ui::RectTransform& panel = MakeRect(canvas.gameObject(), "Panel", Stretch());
    ui::CanvasGroup& group = AddGroup(panel.gameObject(), {1.0f, true, true, false});
    group.SetAlpha(3.0f);
    EXPECT_EQ(group.alpha(), 1.0f);
    group.SetAlpha(-1.0f);
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_EQ(ui::CanvasGroup::Inherited(panel.gameObject()).alpha, 0.0f);
    group.SetEnabled(false);
    EXPECT_EQ(ui::CanvasGroup::Inherited(panel.gameObject()).alpha, 1.0f);
}

TEST_F(CanvasGroupTest, TheDrawOrderIsCanvasOrderThenParentsBeforeChildrenThenSiblings) {
    ui::Canvas& front = MakeCanvas("Front", 3);
    MakeImage(front.gameObject(), "F1", Stretch());
    ui::Image& a = MakeImage(canvas.gameObject(), "A", Stretch());
    MakeImage(a.gameObject(), "A1", Stretch());
    MakeImage(canvas.gameObject(), "B", Stretch());
    ui::Image& hidden = MakeImage(canvas.gameObject(), "Hidden", Stretch());
    hidden.gameObject().SetActive(false);
    ui::Image& maskImage = MakeImage(canvas.gameObject(), "Mask", Centred({0, 0}, {100, 100}));
    maskImage.gameObject().AddComponent<ui::Mask>()->SetShowMaskGraphic(false);
    MakeImage(maskImage.gameObject(), "Clipped", Stretch());

    std::vector<std::string> order;
    std::vector<bool> visible;
    ui::CanvasTraversal traversal;
    traversal.ForEach([&](const ui::DrawItem& item) {
        order.push_back(item.graphic->gameObject().Name());
        visible.push_back(item.visible);
        if (item.graphic->gameObject().Name() == "Clipped") {
            EXPECT_TRUE(item.clipped);
            EXPECT_EQ(item.clip, (engine::Rect{490, 910, 100, 100}));
        }
    });
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "B", "Mask", "Clipped", "F1"}));
    EXPECT_EQ(visible, (std::vector<bool>{true, true, true, false, true, true}));
}

}  // namespace
}  // namespace uitest
