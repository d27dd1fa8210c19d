/*
 * These tests boot the whole game with chosen upgrade levels and a chosen balance, then read the
 * upgrade panel and its buttons as a player would see them. The path runs from the store, through
 * the managers, to the buttons' labels and pressable state; purchases and credits go back the same
 * way. Prices are animated, so many tests step a fixed number of frames to land inside or beyond
 * the 0.3 s count. The later tests follow the panel's slide in and out and its two canvas groups.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "economy/Income.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeManager.h"
#include "economy/UpgradePanel.h"
#include "ui/panels/PanelsFixture.h"

using MOLVE::Manager::MoneyManager;
using MOLVE::Manager::UpgradeManager;
using MOLVE::UIFramework::UpgradeButton;
using MOLVE::UIFramework::UpgradePanel;

namespace {

class UpgradePanelTest : public GameRunTest {
protected:
    // Stored upgrade levels and balance, then a boot at `level`.
    void BootWith(int level, int length, int width, int income, int money) {
        Boot(level, [&](engine::KeyValueStore& s) {
            s.SetInt("Length", length);
            s.SetInt("Width", width);
            s.SetInt("Income", income);
            s.SetInt("Money", money);
        });
        UpgradeManager::Instance();  // the buttons exist once both the manager and the panels do
        panel = Panel<UpgradePanel>();
        // A fatal assertion needs a function returning void and leaves only that function, so this
        // helper gives nothing back and hands the panel over through the member.
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->Buttons().size(), 3u);
    }
    UpgradeButton& Button(int index) { return *panel->Buttons()[static_cast<std::size_t>(index)]; }
    static std::string CostText(const UpgradeButton& b) { return b.Cost->text(); }
    static bool Pressable(const UpgradeButton& b) { return b.UpGradeButton->interactable(); }
    void Press(UpgradeButton& b) { b.UpGradeButton->Press(); }
    void Credit(int value) { MoneyManager::Instance()->Earn(value); }

    UpgradePanel* panel = nullptr;
};

}  // namespace

TEST_F(UpgradePanelTest, ButtonsComeInUpgradeOrderShowingNamePictureAndOneBasedLevel) {
    // Levels are stored from zero and shown from one: 0, 10 and 38 read as 1, 11 and 39.
    BootWith(3, 0, 10, 38, 0);
    const char* ids[] = {"Length", "Width", "Income"};
    const char* levels[] = {"Level 1", "Level 11", "Level 39"};
    const engine::Transform& row = panel->ButtonRoot->transform();
    ASSERT_EQ(row.ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        UpgradeButton& b = Button(i);
        EXPECT_EQ(b.Upgrade().ID(), ids[i]);
        EXPECT_EQ(row.GetChild(i)->gameObject().Name(), ids[i]);
        // Comparing addresses shows that the row's child is the button's own object, not merely
        // one with the same name.
        EXPECT_EQ(&row.GetChild(i)->gameObject(), b.gameObject());
        EXPECT_EQ(b.Name->text(), ids[i]);
        EXPECT_EQ(b.Level->text(), levels[i]);
        ASSERT_NE(b.TopBg->sprite(), nullptr);
        EXPECT_EQ(b.gameObject()->transform().LocalScale().x, 1.0f);
    }
    // The row's two matchable bindings, then one rectangle per button; the interface's collection holds them.
    const auto& matchable = panel->MatchableList();
    ASSERT_EQ(matchable.size(), 5u);
    const auto all = MOLVE::UIFramework::UIManager::Instance()->MatchableColleation();
    for (int i = 0; i < 3; ++i) {
        const auto* rect = Button(i).gameObject()->GetComponent<engine::ui::RectTransform>();
        // The offset of 2 skips the row's own bindings, so button 0 is entry 2 and button 2 is
        // entry 4.
        EXPECT_EQ(matchable[static_cast<std::size_t>(2 + i)].Get(), rect);
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.Get() == rect; }));
    }
    world->StepFrames(30);  // the row's width is frozen 0.3 s after the buttons are made
    EXPECT_EQ(panel->Fitter->horizontalFit(), engine::ui::ContentSizeFitter::FitMode::Unconstrained);
}

TEST_F(UpgradePanelTest, ANewButtonCountsItsPriceUpFromZeroOverAThirdOfASecond) {
    BootWith(3, 0, 0, 0, 0);
    // The level is stored before the Income below is built, so the new button aims at 330, the
    // price at level 10, while the Income button from the boot was made at level 0.
    store().SetInt("Income", 10);
    MOLVE::Manager::Income income;  // a fourth upgrade, so its button is made now
    UpgradeButton& b = panel->RegistUpgradeButton(income);
    // No frame has run yet, so the count still stands at its start.
    EXPECT_EQ(b.lastCostValue, 0);
    world->StepFrames(9);  // 0.15 s
    EXPECT_GT(b.lastCostValue, 0);
    // Both bounds are strict: half way through, the value must have left 0 without jumping to the
    // final price.
    EXPECT_LT(b.lastCostValue, 330);
    EXPECT_EQ(CostText(b), std::to_string(b.lastCostValue));
    world->StepFrames(10);  // past 0.3 s
    EXPECT_EQ(b.lastCostValue, 330);
    EXPECT_EQ(CostText(b), "330");
}

TEST_F(UpgradePanelTest, ButtonsArePressableExactlyWhenTheBalanceCoversThePrice) {
    // The prices used in these tests all fit 100 + 23 * level: level 10 gives 330 and level 38
    // gives 974.
    BootWith(3, 0, 10, 38, 50);  // prices 100, 330, 974
    struct Step {
        int credit;
        bool length, width, income;
    };
    // Each credit is added to the balance left by the row before, starting from 50, so the rows
    // depend on their order: 50 + 49 = 99, then 100, 330, 973, 974 and finally 74.
    const Step steps[] = {
        {0, false, false, false},    {49, false, false, false},  // 99
        {1, true, false, false},                                 // 100: exactly the price
        {230, true, true, false},                                // 330
        {643, true, true, false},                                // 973
        {1, true, true, true},                                   // 974
        {-900, false, false, false},                             // 74
    };
    for (const Step& step : steps) {
        // The first row credits nothing, so it checks the state the boot itself left behind.
        if (step.credit != 0) Credit(step.credit);  // no frame, no other trigger
        SCOPED_TRACE(MoneyManager::Instance()->Currency());
        EXPECT_EQ(Pressable(Button(0)), step.length);
        EXPECT_EQ(Pressable(Button(1)), step.width);
        EXPECT_EQ(Pressable(Button(2)), step.income);
    }
    // A greyed button ignores a press.
    Press(Button(2));
    // The balance is 74 and the price 974, so neither the level nor the money may move.
    EXPECT_EQ(Button(2).Upgrade().level(), 38);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 74);
}

TEST_F(UpgradePanelTest, BuyingAtTheLastLevelShowsMaxAndStaysGreyedWhateverTheBalance) {
    // The balance is exactly the price at level 38, so the purchase leaves 0 and reaches level 39,
    // the last one.
    BootWith(3, 0, 0, 38, 974);
    world->StepFrames(70);  // slid in
    UpgradeButton& income = Button(2);
    ASSERT_TRUE(Pressable(income));
    // Emptying the log here means the exact comparison below sees just the tap's own haptics, in
    // their order.
    haptics.ClearLog();
    Tap(*income.UpGradeButton);
    EXPECT_EQ(income.Upgrade().level(), 39);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 0);
    EXPECT_EQ(income.Level->text(), "Level 40");
    EXPECT_EQ(CostText(income), "MAX");
    EXPECT_FALSE(Pressable(income));
    EXPECT_EQ(haptics.Played(), (std::vector<engine::HapticTypes>{engine::HapticTypes::MediumImpact,
                                                                  engine::HapticTypes::Selection}));
    Credit(100000);
    world->StepFrames(30);
    EXPECT_FALSE(Pressable(income));
    EXPECT_EQ(CostText(income), "MAX");
    // The Length button turning pressable proves that the credit did reach the buttons, so Income
    // stays grey because of its cap.
    EXPECT_TRUE(Pressable(Button(0)));
}

TEST_F(UpgradePanelTest, ReachingTheCapWhileThePriceStillCountsKeepsMax) {
    BootWith(3, 0, 37, 0, 5000);
    world->StepFrames(30);
    UpgradeButton& width = Button(1);
    Press(width);  // 37 -> 38, counting 951 -> 974
    // Three frames are 0.05 s, well inside the 0.3 s count, so the second press lands while the
    // first price is still moving.
    world->StepFrames(3);
    Press(width);  // 38 -> 39 within the count
    EXPECT_EQ(CostText(width), "MAX");
    // Thirty frames outlast the count, so a leftover step of it writing 974 over the label would
    // be caught here.
    world->StepFrames(30);
    EXPECT_EQ(CostText(width), "MAX");
    EXPECT_EQ(width.Level->text(), "Level 40");
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 5000 - 951 - 974);
}

TEST_F(UpgradePanelTest, AnUpgradeCappedAtStartShowsMaxAtOnceWithoutCounting) {
    // Level 39 is the cap itself and 45 lies beyond it; both show MAX, yet the level label still
    // follows the stored number, 45 giving 46. The large balance rules out lack of money as the
    // reason for the grey buttons.
    BootWith(3, 39, 0, 45, 100000);
    for (const int i : {0, 2}) {
        UpgradeButton& b = Button(i);
        EXPECT_EQ(CostText(b), "MAX");
        EXPECT_EQ(b.Level->text(), i == 0 ? "Level 40" : "Level 46");
        EXPECT_FALSE(Pressable(b));
    }
    world->StepFrames(30);
    EXPECT_EQ(CostText(Button(0)), "MAX");
    // A value still at 0 shows that no count ever ran.
    EXPECT_EQ(Button(0).lastCostValue, 0);
    EXPECT_TRUE(Pressable(Button(1)));
}

TEST_F(UpgradePanelTest, ASecondPurchaseWithinTheCountCompletesTheFirstAndCountsOnFromItsPrice) {
    BootWith(3, 0, 0, 0, 5000);
    UpgradeButton& length = Button(0);
    world->StepFrames(30);
    ASSERT_EQ(CostText(length), "100");
    Press(length);  // 100 -> 123
    world->StepFrames(3);
    EXPECT_GT(length.lastCostValue, 100);
    EXPECT_LT(length.lastCostValue, 123);
    Press(length);  // 123 -> 146
    // No frame passes between the press and this check, so the press itself must bring the first
    // count to its end at 123.
    EXPECT_EQ(length.lastCostValue, 123);
    EXPECT_EQ(CostText(length), "123");
    world->StepFrames(6);
    EXPECT_GT(length.lastCostValue, 123);
    EXPECT_LT(length.lastCostValue, 146);
    world->StepFrames(20);
    EXPECT_EQ(CostText(length), "146");
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 5000 - 100 - 123);
    // The default of -1 tells a missing key from a stored level.
    EXPECT_EQ(store().GetInt("Length", -1), 2);
}

TEST_F(UpgradePanelTest, TheFirstLevelKeepsThePanelOutOfSight) {
    BootWith(0, 0, 0, 0, 0);
    world->StepFrames(70);
    EXPECT_FLOAT_EQ(panel->Rect->transform().LocalPosition().x, 1080.0f);
    EXPECT_EQ(panel->group->alpha(), 0.0f);
    EXPECT_EQ(panel->BtnsCanvasGroup->alpha(), 0.0f);
}

TEST_F(UpgradePanelTest, TheFirstLevelNeverShowsThePanelNotEvenOnItsWayOut) {
    int framesSeen = 0, framesVisible = 0;
    everyBootFrame = [&] {
        // Boot frames also run before the interface is ready, so the panel is looked up only after
        // IsInited, and frames without a panel are not counted.
        auto* upgrade =
            MOLVE::UIFramework::UIManager::Instance()->IsInited() ? Panel<UpgradePanel>() : nullptr;
        if (upgrade == nullptr) return;
        ++framesSeen;
        if (upgrade->group->alpha() > 0 || upgrade->BtnsCanvasGroup->alpha() > 0) ++framesVisible;
    };
    BootWith(0, 0, 0, 0, 0);
    // The callback holds references to this test's local counters, so it is dropped as soon as the
    // boot is over.
    everyBootFrame = nullptr;
    for (int i = 0; i < 70; ++i) {
        world->Step();
        ++framesSeen;
        if (panel->group->alpha() > 0 || panel->BtnsCanvasGroup->alpha() > 0) ++framesVisible;
    }
    // The loop alone adds 70, so a larger number proves that the panel was also watched during the
    // boot.
    EXPECT_GT(framesSeen, 70);
    EXPECT_EQ(framesVisible, 0);
}

TEST_F(UpgradePanelTest, LaterLevelsSlideThePanelInAtStartAndOutOnTheFirstDrivePress) {
    BootWith(3, 0, 0, 0, 0);
    world->StepFrames(70);
    EXPECT_NEAR(panel->Rect->transform().LocalPosition().x, 0.0f, 0.01f);
    EXPECT_EQ(panel->group->alpha(), 1.0f);
    EXPECT_EQ(panel->BtnsCanvasGroup->alpha(), 1.0f);
    TapAt({540, 1500});
    // This makes sure the tap really started the drive, which is what sends the panel away.
    ASSERT_TRUE(BusReleased());
    world->StepFrames(70);
    EXPECT_FLOAT_EQ(panel->Rect->transform().LocalPosition().x, 1080.0f);
    EXPECT_EQ(panel->group->alpha(), 0.0f);
    EXPECT_EQ(panel->BtnsCanvasGroup->alpha(), 0.0f);
}

TEST_F(UpgradePanelTest, AShowSoonAfterAHideEndsShownAndTheReverseEndsHidden) {
    BootWith(3, 0, 0, 0, 0);
    world->StepFrames(70);
    panel->Hide();
    world->StepFrames(20);
    // Show follows Hide by 20 frames, a third of a second, and the later call must decide where
    // the panel ends up. The second half does the same in the other order, starting with a Show on
    // a panel already shown.
    panel->Show();
    world->StepFrames(70);
    EXPECT_NEAR(panel->Rect->transform().LocalPosition().x, 0.0f, 0.01f);
    EXPECT_EQ(panel->group->alpha(), 1.0f);
    EXPECT_EQ(panel->BtnsCanvasGroup->alpha(), 1.0f);
    panel->Show();
    world->StepFrames(20);
    panel->Hide();
    world->StepFrames(70);
    EXPECT_FLOAT_EQ(panel->Rect->transform().LocalPosition().x, 1080.0f);
    EXPECT_EQ(panel->group->alpha(), 0.0f);
}
