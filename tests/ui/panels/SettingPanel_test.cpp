/*
 * Checks the settings panel in a booted game: how stored switches are read and shown, how the gear
 * slides them out and back, and how ten haptics taps open the special panel. SettingPanelTest adds
 * to GameRunTest a boot with chosen store values and keeps the panel pointer for the tests.
 * BootSettings has to come first, because the other helpers read that pointer.
 */
#include <string>
#include <vector>

#include "debug/SpecialActionManager.h"
#include "economy/MoneyManager.h"
#include "platform/ui/Text.h"
#include "ui/panels/PanelsFixture.h"
#include "ui/panels/SettingPanel.h"
#include "ui/panels/SpecialPanel.h"

using namespace MOLVE::UIFramework;

namespace {

class SettingPanelTest : public GameRunTest {
protected:
    // A negative value leaves its key unwritten, as on a first run, while 0 or 1 is stored.
    // BootSettings(0, -1) would give stored music off and no haptics key. The lambda runs inside
    // Boot before the world is made, so the game reads these values at start.
    void BootSettings(int music, int vibrator, int screenHeight = 1920) {
        Boot(
            0,
            [&](engine::KeyValueStore& s) {
                if (music >= 0) s.SetInt("MusicEnable", music);
                if (vibrator >= 0) s.SetInt("VibratorEnable", vibrator);
            },
            screenHeight);
        setting = Panel<SettingPanel>();
        ASSERT_NE(setting, nullptr);
    }
    void SlideOut() {
        Tap(*setting->SettingBtn);
        // Together with the 3 frames of the tap this gives the slide over half a second, so the
        // switches are at rest and can be pressed.
        world->StepFrames(30);
    }
    const engine::Transform& Vibrator() const { return setting->SettingBtn_VibratorBtn->transform(); }
    const engine::Transform& Music() const { return setting->SettingBtn_MusicBtn->transform(); }
    // True only when both are active, so a false result means that at least one has been put away.
    bool SwitchesActive() const {
        return setting->SettingBtn_VibratorBtn->gameObject().ActiveSelf() &&
               setting->SettingBtn_MusicBtn->gameObject().ActiveSelf();
    }

    // Owned by the booted world, null until BootSettings has run.
    SettingPanel* setting = nullptr;
};

}  // namespace

TEST_F(SettingPanelTest, StoredSwitchesAreReadAtStartAndShownCrossedOut) {
    BootSettings(0, 0);
    EXPECT_FALSE(setting->music);
    EXPECT_FALSE(setting->vibrator);
    EXPECT_FALSE(SwitchesActive());  // tucked under the gear
    SlideOut();
    EXPECT_TRUE(setting->SettingBtn_MusicBtn_MDisableImg->gameObject().ActiveSelf());
    EXPECT_TRUE(setting->SettingBtn_VibratorBtn_VDisableImg->gameObject().ActiveSelf());
    // The marks fade in with the slide, so full alpha also shows that it has ended.
    EXPECT_NEAR(setting->SettingBtn_MusicBtn_MDisableImg->color().a, 1.0f, 0.01f);
    Tap(*setting->SettingBtn_MusicBtn);
    EXPECT_TRUE(setting->music);
    // The press has to reach the store at once, turning the stored 0 into 1.
    EXPECT_EQ(store().GetInt("MusicEnable", -1), 1);
    EXPECT_FALSE(setting->SettingBtn_MusicBtn_MDisableImg->gameObject().ActiveSelf());
    // The haptics switch only flips its mark; the stored haptics setting is not this panel's.
    Tap(*setting->SettingBtn_VibratorBtn);
    EXPECT_TRUE(setting->vibrator);
    EXPECT_FALSE(setting->SettingBtn_VibratorBtn_VDisableImg->gameObject().ActiveSelf());
    EXPECT_TRUE(setting->setting) << "pressing a switch does not close them";
}

// With neither key in the store both switches count as on.
TEST_F(SettingPanelTest, AFirstRunHasBothSwitchesOnWithoutMarks) {
    BootSettings(-1, -1);
    EXPECT_TRUE(setting->music);
    EXPECT_TRUE(setting->vibrator);
    SlideOut();
    EXPECT_FALSE(setting->SettingBtn_MusicBtn_MDisableImg->gameObject().ActiveSelf());
    EXPECT_FALSE(setting->SettingBtn_VibratorBtn_VDisableImg->gameObject().ActiveSelf());
    EXPECT_NEAR(setting->SettingBtn_VibratorImg->color().a, 1.0f, 0.01f);
}

TEST_F(SettingPanelTest, ATouchElsewhereSlidesTheSwitchesBackAndPutsThemAway) {
    BootSettings(-1, -1);
    SlideOut();
    ASSERT_TRUE(SwitchesActive());
    TapAt({540, 1200});
    EXPECT_FALSE(setting->setting);
    // Only the tap's 3 frames have passed here, so the slide in is still running and the buttons
    // must stay visible for it.
    EXPECT_TRUE(SwitchesActive()) << "put away only when the slide in has ended";
    world->StepFrames(30);
    EXPECT_NEAR(Vibrator().LocalPosition().y, 0.0f, 0.01f);
    EXPECT_NEAR(Music().LocalPosition().y, 0.0f, 0.01f);
    EXPECT_FALSE(SwitchesActive());
    EXPECT_NEAR(setting->SettingBtn_MusicImg->color().a, 0.0f, 0.01f);
}

TEST_F(SettingPanelTest, ASecondGearPressDuringTheSlideTurnsItBackFromWhereTheButtonsAre) {
    BootSettings(-1, -1);
    Tap(*setting->SettingBtn);  // 2 frames into the slide out once the press is released
    // Taken in mid-slide: it has to lie strictly between the start at 0 and the end at -80,
    // otherwise the second press would not interrupt anything.
    const float reached = Vibrator().LocalPosition().y;
    EXPECT_LT(reached, 0.0f);
    EXPECT_GT(reached, -80.0f);
    Tap(*setting->SettingBtn);
    EXPECT_FALSE(setting->setting);
    // The killed slide out never reaches its end: the buttons go back from about where they were.
    float lowest = Vibrator().LocalPosition().y;
    // Keeps the lowest point over the whole way back. If the first slide were still running beside
    // the second, the button could reach -80 and fail the check below.
    for (int i = 0; i < 30; ++i) {
        world->Step();
        lowest = std::min(lowest, Vibrator().LocalPosition().y);
    }
    EXPECT_GT(lowest, -80.0f);
    EXPECT_NEAR(Vibrator().LocalPosition().y, 0.0f, 0.01f);
    EXPECT_FALSE(SwitchesActive());
}

TEST_F(SettingPanelTest, AnAdsShapedScreenStartsWithoutTheGear) {
    BootSettings(-1, -1, 1350);  // 1080 x 1350 is the 4:5 class of ad creatives
    // Alpha 0 alone would leave an unseen gear that still takes presses, so raycasts have to be
    // off as well.
    EXPECT_EQ(setting->group->alpha(), 0.0f);
    EXPECT_FALSE(setting->group->blocksRaycasts());
}

// Ten quick taps open the panel; its list holds one button per registered action, named and wired
// in registration order, and it is built once however often the panel opens.
TEST_F(SettingPanelTest, TheSpecialPanelHoldsOneWorkingButtonPerActionBuiltOnce) {
    BootSettings(-1, -1);
    auto* special = Panel<SpecialPanel>();
    ASSERT_NE(special, nullptr);
    int extra = 0;
    // Registered before the panel first opens, because the list is built then and not again. It
    // lands after the action the game registered itself.
    MOLVE::Manager::SpecialActionManager::Instance()->RegistSpecialAction(SpecialAction::None,
                                                                          [&] { ++extra; });
    SlideOut();
    for (int i = 0; i < 10; ++i) Tap(*setting->SettingBtn_VibratorBtn);
    ASSERT_EQ(special->group->alpha(), 1.0f);
    // The tenth tap opens the panel and starts the count afresh.
    EXPECT_EQ(setting->ClickCount(), 0);

    const engine::Transform& list = special->BtnRoot->transform();
    ASSERT_EQ(list.ChildCount(), 2);
    std::vector<std::string> labels;
    for (int i = 0; i < list.ChildCount(); ++i) {
        const auto* label = list.GetChild(i)->gameObject().GetComponentInChildren<engine::ui::Text>(true);
        ASSERT_NE(label, nullptr);
        labels.push_back(label->text());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"GetMoney", "None"}));

    auto* money = MOLVE::Manager::MoneyManager::Instance();
    const int before = money->Currency();
    // Tap takes any component and looks up the rectangle on its object, so a transform serves as
    // the control.
    Tap(list.GetChild(0)->gameObject().transform());
    EXPECT_EQ(money->Currency(), before + 1000);
    Tap(list.GetChild(1)->gameObject().transform());
    EXPECT_EQ(extra, 1);
    // The second button must run its own action only: the extra count rises and the money stays.
    EXPECT_EQ(money->Currency(), before + 1000);

    Tap(*special->CloseBtn);
    EXPECT_EQ(special->group->alpha(), 0.0f);
    special->Show();
    EXPECT_EQ(list.ChildCount(), 2);
    // Wiring the button again on reopening would run the action twice here and give 3000 in place
    // of 2000.
    Tap(list.GetChild(0)->gameObject().transform());
    EXPECT_EQ(money->Currency(), before + 2000) << "one press runs its action once";
}
