#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "platform/core/Resources.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Font.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Rect;
namespace ui = engine::ui;

class LayoutTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();
    // A row whose centre sits at the screen centre.
    ui::RectTransform& row = MakeRect(canvas.gameObject(), "Row", Centred({0, 0}, {10, 10}));
    ui::HorizontalLayoutGroup& group = *row.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    ui::ContentSizeFitter& fitter = *row.gameObject().AddComponent<ui::ContentSizeFitter>();

    void FixedChildren(int count, engine::Vector2 size) {
        for (int i = 0; i < count; ++i)
            MakeRect(row.gameObject(), "Child" + std::to_string(i), Centred({0, 0}, size));
    }
    void UseOwnChildSizes() {
        group.SetChildControlWidth(false);
        group.SetChildControlHeight(false);
        group.SetChildForceExpandWidth(false);
        group.SetChildForceExpandHeight(false);
    }
    Rect ChildRect(int i) const {
        return row.transform().GetChild(i)->gameObject().GetComponent<ui::RectTransform>()->ScreenRect();
    }
};

TEST_F(LayoutTest, AFittedRowPlacesChildrenLeftToRightAndWrapsThem) {
    UseOwnChildSizes();
    group.SetSpacing(20);
    group.SetPadding({10, 30, 5, 15});
    fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    FixedChildren(3, {200, 150});
    ui::Canvas::ForceUpdateCanvases();

    // 10 + 3 x 200 + 2 x 20 + 30 wide, 5 + 150 + 15 tall, around the centre (540, 960).
    const Rect r = row.ScreenRect();
    EXPECT_EQ(r, (Rect{200, 875, 680, 170}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Rect c = ChildRect(i);
        EXPECT_FLOAT_EQ(c.x, r.x + 10 + 220.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(c.yMax(), r.yMax() - 5);
        EXPECT_FLOAT_EQ(c.width, 200);
        EXPECT_FLOAT_EQ(c.height, 150);
    }
}

TEST_F(LayoutTest, ChildAlignmentPlacesTheRowInsideALargerRectangle) {
    UseOwnChildSizes();
    row.SetSizeDelta({1000, 400});
    group.SetChildAlignment(ui::TextAnchor::MiddleCenter);
    FixedChildren(2, {100, 50});
    ui::Canvas::ForceUpdateCanvases();
    // 200 wide together, centred in x 40..1040; each centred vertically.
    EXPECT_EQ(ChildRect(0), (Rect{440, 935, 100, 50}));
    EXPECT_EQ(ChildRect(1), (Rect{540, 935, 100, 50}));

    group.SetChildAlignment(ui::TextAnchor::LowerRight);
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(ChildRect(1), (Rect{940, 760, 100, 50}));
}

TEST_F(LayoutTest, ControlledChildrenTakeTheirLabelsWidthAndTheRowGrowsWithTheText) {
    group.SetChildControlWidth(true);
    group.SetChildForceExpandWidth(false);
    fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    ui::Text* texts[2];
    for (int i = 0; i < 2; ++i) {
        ui::RectTransform& cell =
            MakeRect(row.gameObject(), "Cell" + std::to_string(i), Centred({0, 0}, {0, 60}));
        texts[i] = cell.gameObject().AddComponent<ui::Text>();
        texts[i]->SetFontSize(40);
        texts[i]->SetText(i == 0 ? "Level" : "12");
    }
    world.Step();  // the canvas lays itself out at the end of each frame
    const float before = row.rect().width;
    EXPECT_NEAR(before, texts[0]->preferredWidth() + texts[1]->preferredWidth(), 1e-3f);
    EXPECT_NEAR(ChildRect(0).width, texts[0]->preferredWidth(), 1e-3f);

    texts[1]->SetText("12345");
    world.Step();
    EXPECT_NEAR(row.rect().width, texts[0]->preferredWidth() + texts[1]->preferredWidth(), 1e-3f);
    EXPECT_GT(row.rect().width, before);
    EXPECT_NEAR(ChildRect(1).x, ChildRect(0).xMax(), 1e-3f);
}

TEST_F(LayoutTest, AFitterOnALabelSizesItToItsText) {
    ui::RectTransform& rect = MakeRect(canvas.gameObject(), "Label", Centred({0, 0}, {10, 10}));
    ui::Text* label = rect.gameObject().AddComponent<ui::Text>();
    label->SetText("MAX");
    label->SetFontSize(50);
    ui::ContentSizeFitter* fit = rect.gameObject().AddComponent<ui::ContentSizeFitter>();
    fit->SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    fit->SetVerticalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    world.Step();
    EXPECT_NEAR(rect.rect().width, label->preferredWidth(), 1e-3f);
    EXPECT_NEAR(rect.rect().height, label->preferredHeight(), 1e-3f);
    EXPECT_NEAR(rect.rect().height, engine::ui::Font::Default(engine::ui::FontStyle::Normal)->LineHeight(50),
                1e-2f);
    // MinSize of a label is nothing: it may be squeezed to zero.
    fit->SetHorizontalFit(ui::ContentSizeFitter::FitMode::MinSize);
    world.Step();
    EXPECT_EQ(rect.rect().width, 0.0f);
}

TEST_F(LayoutTest, ForceExpandSharesTheSpareWidthEvenly) {
    row.SetSizeDelta({900, 100});
    FixedChildren(3, {10, 10});  // controlled: an empty child wants no width
    ui::Canvas::ForceUpdateCanvases();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ChildRect(i), (Rect{90 + 300.0f * static_cast<float>(i), 910, 300, 100}));
    }
}

TEST_F(LayoutTest, InactiveChildrenTakeNoPlace) {
    UseOwnChildSizes();
    fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    FixedChildren(3, {100, 100});
    row.transform().GetChild(1)->gameObject().SetActive(false);
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(row.rect().width, 200.0f);
    EXPECT_EQ(ChildRect(2).x, ChildRect(0).xMax());
}

TEST_F(LayoutTest, AnUnconstrainedFitterKeepsTheLastFittedSize) {
    UseOwnChildSizes();
    fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
    FixedChildren(3, {100, 100});
    world.Step();
    EXPECT_EQ(row.rect().width, 300.0f);
    fitter.SetHorizontalFit(ui::ContentSizeFitter::FitMode::Unconstrained);
    FixedChildren(1, {100, 100});
    world.Step();
    EXPECT_EQ(row.rect().width, 300.0f);
}

TEST_F(LayoutTest, ARowAuthoredAsATemplateIsLaidOutByTheCanvas) {
    GameObject* source = engine::Resources::LoadTemplate("UI/UpgradeRow");
    ASSERT_NE(source, nullptr);
    GameObject* panel = engine::Instantiate(*source);
    world.Step();
    const ui::RectTransform* buttons =
        panel->transform().Find("Buttons")->gameObject().GetComponent<ui::RectTransform>();
    ASSERT_NE(buttons, nullptr);
    // 20 + 3 x 280 + 2 x 30 + 20 wide, centred on the bottom, 80 up.
    EXPECT_EQ(buttons->ScreenRect(), (Rect{70, 80, 940, 320}));
    const Rect income = panel->transform()
                            .Find("Buttons/Income")
                            ->gameObject()
                            .GetComponent<ui::RectTransform>()
                            ->ScreenRect();
    EXPECT_EQ(income, (Rect{70 + 20 + 2 * 310, 80, 280, 320}));
}

}  // namespace
}  // namespace uitest
