/*
 * Plays whole runs of the game through GameRunTest and checks how the panels work together over
 * many frames. A test boots at level 0, acts through taps, direct panel calls or the win event,
 * then steps the world and reads panels and managers. Coins in flight tie the money cases
 * together: the balance, the complete panel and the level label wait until they land. Boot has to
 * run before a panel or manager is fetched, because the world it makes brings them to life.
 */
#include <string>

#include "economy/MoneyManager.h"
#include "flow/events/AbstractGameEvent.h"
#include "flow/game/LevelManager.h"
#include "platform/core/Resources.h"
#include "platform/ui/EventSystem.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/PanelsFixture.h"
#include "ui/panels/SettingPanel.h"
#include "ui/panels/SpecialPanel.h"

using namespace MOLVE::UIFramework;

namespace {
using PanelFlowsTest = GameRunTest;
}

// Touches are judged after the event system has handled the press: the press that selects the gear
// starts nothing, and the next press elsewhere lets go of the selection and starts the bus.
TEST_F(PanelFlowsTest, APressThatSelectsAControlDoesNotReleaseTheBus) {
    Boot(0);  // on the first level any free touch would release it
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    Tap(*setting->SettingBtn);
    EXPECT_TRUE(setting->setting);
    EXPECT_FALSE(BusReleased());
    TapAt({540, 960});
    EXPECT_TRUE(BusReleased());
}

// Here the gear is selected by code before the finger comes down, so the press meets an existing
// selection instead of making one as in the test above.
TEST_F(PanelFlowsTest, WhileAControlIsSelectedTouchesDoNotReleaseTheBus) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    events->SetSelectedGameObject(&setting->SettingBtn->gameObject());
    Tap(*setting->SettingBtn);  // pressing the selected control keeps it selected
    EXPECT_FALSE(BusReleased());
    // The selection is dropped by code, so the tap that follows starts with nothing selected and
    // counts as a free touch.
    events->SetSelectedGameObject(nullptr);
    TapAt({540, 960});
    EXPECT_TRUE(BusReleased());
}

TEST_F(PanelFlowsTest, TheGearSlidesTheSwitchesOutAndBack) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    // These references belong to the booted world and are read again after each slide, so they
    // follow the moving buttons.
    const engine::Transform& vibrator = setting->SettingBtn_VibratorBtn->transform();
    const engine::Transform& music = setting->SettingBtn_MusicBtn->transform();
    EXPECT_FLOAT_EQ(vibrator.LocalPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(music.LocalPosition().y, 0.0f);
    Tap(*setting->SettingBtn);
    // Thirty frames are half a second at 60 frames a second, enough for the slide to end. The
    // switches then rest 80 units apart: haptics at -80, music at -160.
    world->StepFrames(30);
    EXPECT_NEAR(vibrator.LocalPosition().y, -80.0f, 0.01f);
    EXPECT_NEAR(music.LocalPosition().y, -160.0f, 0.01f);
    Tap(*setting->SettingBtn);
    EXPECT_FALSE(setting->setting);
    world->StepFrames(30);
    EXPECT_NEAR(vibrator.LocalPosition().y, 0.0f, 0.01f);
    EXPECT_NEAR(music.LocalPosition().y, 0.0f, 0.01f);
}

TEST_F(PanelFlowsTest, EarnedMoneyIsCreditedOnceHoweverManyIconsArrive) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    auto* bezier = Panel<BezierPanel>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(bezier, nullptr);
    auto* money = MOLVE::Manager::MoneyManager::Instance();
    const int before = money->Currency();
    int ends = 0;
    // The callback holds references to locals, so the test has to step the world until it has run
    // before those locals go out of scope.
    main->EarnCurrency(7, {540, 960}, [&] {
        ++ends;
        EXPECT_EQ(money->Currency(), before + 7);  // credited before the caller hears of the end
    });
    EXPECT_EQ(bezier->Tweens().size(), 7u);  // one icon per coin, each reporting its arrival
    EXPECT_EQ(money->Currency(), before);
    // Three seconds run well past the last arrival, so a second callback or a second credit, one
    // per icon for instance, would show in the two checks below.
    world->StepFrames(180);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(money->Currency(), before + 7);
}

// What the player sees must agree with the coins: nothing is counted while a coin is still in the air.
TEST_F(PanelFlowsTest, MoneyIsCreditedWhenTheLastCoinOfTheBurstLands) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    auto* bezier = Panel<BezierPanel>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(bezier, nullptr);
    auto* money = MOLVE::Manager::MoneyManager::Instance();
    const int before = money->Currency();
    // The end callback is optional: with null the money still has to be credited.
    main->EarnCurrency(12, {540, 960}, nullptr);
    ASSERT_EQ(bezier->Tweens().size(), 12u);
    int frames = 0;
    // The flight check runs before the step, so the frame that credits the money leaves the loop
    // without it. That frame is judged below, where no coin may be left in the air. The limit of
    // 180 frames ends the loop if no credit comes, and the balance check then fails.
    while (money->Currency() == before && frames < 180) {
        EXPECT_TRUE(bezier->AnyInFlight()) << "every coin landed, nothing was credited";
        world->Step();
        ++frames;
    }
    EXPECT_EQ(money->Currency(), before + 12);
    EXPECT_FALSE(bezier->AnyInFlight()) << "credited at frame " << frames << " with coins still flying";
    EXPECT_EQ(main->MoneyCount->text(), std::to_string(before + 12));
}

TEST_F(PanelFlowsTest, TheCompletePanelOpensOnceTheStationsCoinsHaveLanded) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    auto* bezier = Panel<BezierPanel>();
    auto* complete = Panel<CompletePanel>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(bezier, nullptr);
    ASSERT_NE(complete, nullptr);
    auto* money = MOLVE::Manager::MoneyManager::Instance();
    const int before = money->Currency();
    // The last end station pays as the empty bus wins.
    main->EarnCurrency(9, {540, 960}, nullptr);
    // Raised after the coins have started, so the win begins while they are in flight. Swapping
    // the two calls would test a win with no coins to wait for.
    engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win")->Raise();
    // State names carry the level number, as in "Win 0", so only the prefix is compared.
    ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Win", 0) == 0; }, 60));
    int frames = 0;
    while (complete->group->alpha() == 0 && frames < 240) {
        world->Step();
        ++frames;
        // The loop ends once the panel has any alpha, so these checks run on its first visible
        // frame and on no other.
        if (complete->group->alpha() > 0) {
            EXPECT_FALSE(bezier->AnyInFlight()) << "opened over coins in flight";
            EXPECT_EQ(money->Currency(), before + 9) << "opened before the station's money was counted";
        }
    }
    EXPECT_GT(complete->group->alpha(), 0.0f) << "the panel never opened";
    // Frames are counted from the win state. A panel already visible there would skip the loop,
    // leave the count at 0 and fail here.
    EXPECT_GT(frames, 20) << "it did not wait for the coins";
}

// The collect's coins land first; only then does the level label move on and the panel go.
TEST_F(PanelFlowsTest, CollectingChangesTheLevelAndTheMoneyOnlyAfterTheRewardsCoinsLand) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    auto* bezier = Panel<BezierPanel>();
    auto* complete = Panel<CompletePanel>();
    ASSERT_NE(complete, nullptr);
    engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win")->Raise();
    // The collect button becomes active only after the reward has counted up, so the reward read
    // below is the final one.
    ASSERT_TRUE(world->StepUntil([&] { return complete->GetBtn->gameObject().ActiveSelf(); }, 300));
    auto* money = MOLVE::Manager::MoneyManager::Instance();
    const int before = money->Currency();
    // Copied before the tap, because the panel's shown reward goes back to zero after a collect.
    const int reward = complete->rewardCount;
    ASSERT_GT(reward, 0);
    // The tap is queued without stepping. The Tap helper would run three frames itself, and the
    // test wants to stop at the first frame with a coin in the air.
    input.Tap(
        world->Frame() + 1,
        [&] {
            const engine::Rect r =
                complete->GetBtn->gameObject().GetComponent<engine::ui::RectTransform>()->ScreenRect();
            return engine::Vector2(r.x + r.width / 2, r.y + r.height / 2);
        }(),
        1);
    ASSERT_TRUE(world->StepUntil([&] { return bezier->AnyInFlight(); }, 10)) << "no coins flew";
    int frames = 0;
    // While the stored level is still 0, the old label, the old balance and a visible panel are
    // required before each step. The three must therefore hold up to the frame in which the level
    // moves.
    while (MOLVE::Manager::LevelManager::Instance()->Level() == 0 && frames < 180) {
        EXPECT_EQ(main->levelTxt->text(), "Level 1");
        EXPECT_EQ(main->MoneyCount->text(), std::to_string(before));
        EXPECT_GT(complete->group->alpha(), 0.0f);
        world->Step();
        ++frames;
    }
    EXPECT_FALSE(bezier->AnyInFlight());
    // The label counts from one, so stored level 1 reads "Level 2".
    EXPECT_EQ(main->levelTxt->text(), "Level 2");
    EXPECT_EQ(main->MoneyCount->text(), std::to_string(before + reward));
    EXPECT_GT(frames, 30) << "the reward's coins take most of a second";
}

TEST_F(PanelFlowsTest, NineTapsThenAPauseThenOneMoreDoNotOpenTheSpecialPanel) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    auto* special = Panel<SpecialPanel>();
    ASSERT_NE(special, nullptr);
    // The switches are inactive under the gear until it is pressed, so the haptics switch cannot
    // be tapped before this.
    Tap(*setting->SettingBtn);
    world->StepFrames(30);
    for (int i = 0; i < 9; ++i) Tap(*setting->SettingBtn_VibratorBtn);
    // 60 * 31 is 1860 frames, or 31 seconds, long enough for the panel to forget the nine taps.
    world->StepFrames(60 * 31);
    Tap(*setting->SettingBtn_VibratorBtn);
    // A count of 1 shows that the last tap began a new series; without the reset it would have
    // been the tenth and opened the panel.
    EXPECT_EQ(setting->ClickCount(), 1);
    EXPECT_EQ(special->group->alpha(), 0.0f);
    EXPECT_FALSE(special->Inited());
}
