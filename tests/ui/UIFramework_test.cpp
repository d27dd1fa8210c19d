/*
 * Tests the pieces a panel is built from: its name and path data, the naming rules that pick
 * control types, the binding of fields to a view's children, and the manager that keeps each
 * panel's data. The binding tests share a small view tree and a probe panel whose table names
 * paths in that tree. A panel is given its view first and then awakened, which fills the fields
 * and the canvas group that Show and Hide work on.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"
#include "ui/UIDataManager.h"
#include "ui/UIRule.h"
#include "ui/WinData.h"

using namespace MOLVE::UIFramework;

TEST(WinData, NameIsTheLastPathPartFollowedByPanel) {
    EXPECT_EQ(WinData(WinEnum::Complete, "UI/Complete", WinType::Normal).name, "CompletePanel");
    EXPECT_EQ(WinData(WinEnum::Main, "Main", WinType::Normal).name, "MainPanel");
    EXPECT_EQ(WinData(WinEnum::Main, "UI/Main", WinType::Normal).ToString(),
              "Main: path => UI/Main, type => Normal");
}

TEST(UIRule, FirstRuleForOneNameEveryRuleForTheList) {
    engine::World world;
    UIRule rule;
    rule.rules = {{"Button", {"Btn", "Button"}}, {"Image", {"Img", "Bg"}}, {"Text", {"Txt"}}};
    std::string single;
    // "CloseBtnBg" contains both "Btn" and "Bg". The single lookup stops at the Button rule
    // because it stands first, while the list lookup goes on and adds Image.
    EXPECT_TRUE(rule.TryGetControlName("CloseBtnBg", single));
    EXPECT_EQ(single, "Button");
    std::vector<std::string> all;
    EXPECT_TRUE(rule.TryGetControlName("CloseBtnBg", all));
    EXPECT_EQ(all, (std::vector<std::string>{"Button", "Image"}));
    EXPECT_FALSE(rule.TryGetControlName("Root", single));
    // A failed lookup also clears the result, which still held "Button" from the call above.
    EXPECT_TRUE(single.empty());
    EXPECT_TRUE(UIRule::CheckMatchableControl("Buttons@"));
    EXPECT_FALSE(UIRule::CheckMatchableControl("Buttons"));
}

namespace {

class ProbeProp : public UIComponent {
public:
    engine::Ref<engine::ui::Text> Title;
    engine::Ref<engine::ui::Button> Ok;
    engine::Ref<engine::ui::RectTransform> Row;
    engine::Ref<engine::GameObject> Self;

    // Opens the protected setter so a test can supply a view built in code.
    void UseView(engine::GameObject* view) { SetGameObject(view); }

protected:
    // The third argument marks a field as matchable, and an empty path binds the view itself. Ok
    // and Row share one path but bind different components of that child.
    const std::vector<UIBinding>& Bindings() const override {
        static const std::vector<UIBinding> table{
            Bind(&ProbeProp::Title, "Top/Title"),
            Bind(&ProbeProp::Ok, "Ok", true),
            Bind(&ProbeProp::Row, "Ok", true),
            Bind(&ProbeProp::Self, ""),
        };
        return table;
    }
};

// Overriding Bindings replaces the whole table, so the one path here, which MakeView does not
// create, decides what Awake does.
class BrokenProp : public ProbeProp {
protected:
    const std::vector<UIBinding>& Bindings() const override {
        static const std::vector<UIBinding> table{Bind(&ProbeProp::Title, "Nowhere/Title")};
        return table;
    }
};

// Builds Probe with the children Top/Title and Ok, matching the paths in ProbeProp's table. The
// objects need a live world, so each test makes one before calling this.
engine::GameObject* MakeView() {
    engine::GameObject* view = engine::GameObject::Create("Probe");
    view->AddComponent<engine::ui::RectTransform>();
    engine::GameObject* top = engine::GameObject::Create("Top", &view->transform());
    top->AddComponent<engine::ui::RectTransform>();
    engine::GameObject* title = engine::GameObject::Create("Title", &top->transform());
    title->AddComponent<engine::ui::RectTransform>();
    title->AddComponent<engine::ui::Text>();
    engine::GameObject* ok = engine::GameObject::Create("Ok", &view->transform());
    ok->AddComponent<engine::ui::RectTransform>();
    ok->AddComponent<engine::ui::Button>();
    return view;
}

}  // namespace

TEST(UIComponent, BindsControlsByPathAndCollectsMatchablesInFieldOrder) {
    engine::World world;
    engine::GameObject* view = MakeView();
    ProbeProp panel;
    panel.UseView(view);
    panel.Awake();
    ASSERT_NE(panel.Title.Get(), nullptr);
    EXPECT_EQ(panel.Title->gameObject().Name(), "Title");
    EXPECT_EQ(panel.Ok->gameObject().Name(), "Ok");
    EXPECT_EQ(panel.Self.Get(), view);
    // Two matchable fields on one path add that rectangle twice.
    ASSERT_EQ(panel.MatchableList().size(), 2u);
    EXPECT_EQ(panel.MatchableList()[0].Get(), panel.MatchableList()[1].Get());
    ASSERT_NE(panel.group.Get(), nullptr);
    EXPECT_EQ(panel.group->alpha(), 1.0f);
}

TEST(UIComponent, HideThenShowRestoresOpacityAndInputWithoutDeactivating) {
    engine::World world;
    ProbeProp panel;
    panel.UseView(MakeView());
    panel.Awake();
    panel.Hide();
    EXPECT_EQ(panel.group->alpha(), 0.0f);
    EXPECT_FALSE(panel.group->blocksRaycasts());
    EXPECT_FALSE(panel.group->interactable());
    // Hiding works through the canvas group alone, so the object stays active and Show only has to
    // put back opacity and input.
    EXPECT_TRUE(panel.gameObject()->ActiveInHierarchy());
    panel.Show();
    EXPECT_EQ(panel.group->alpha(), 1.0f);
    EXPECT_TRUE(panel.group->blocksRaycasts());
    EXPECT_TRUE(panel.group->interactable());
}

TEST(UIComponent, APathThatNamesNoChildIsAnError) {
    engine::World world;
    BrokenProp panel;
    panel.UseView(MakeView());
    EXPECT_THROW(panel.Awake(), engine::InvalidOperation);
}

TEST(UIDataManager, MisuseIsLoggedWithTheExactTexts) {
    engine::World world;
    ProbeProp a, b;
    a.SetClassName("ProbePanel");
    auto* data = MOLVE::Manager::UIDataManager::Instance();
    // Capturing starts before the first call, so the final count covers every error that the calls
    // below log.
    engine::LogCapture capture;
    data->Register(&a, WinData(WinEnum::Main, "UI/Probe", WinType::Normal));
    data->Register(&a, WinData(WinEnum::Main, "UI/Probe", WinType::Normal));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "ComMap contains ProbePanel"));
    EXPECT_EQ(data->GetUIData(&a).path, "UI/Probe");
    b.SetClassName("OtherPanel");
    // An unknown panel yields data with an empty path along with the error, not an exception.
    EXPECT_EQ(data->GetUIData(&b).path, "");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "ComMap dont contain OtherPanel"));
    data->Remove(&a);
    data->Remove(&a);
    // The three errors come from the second Register, the lookup of b and the second Remove. A
    // first Register or first Remove that logged an error would push the count past 3.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 3u);
}
