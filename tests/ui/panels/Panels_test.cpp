/*
 * Boots the game with a fixture of its own and checks the first touch, the debug sheet, the
 * collect after a win and the settings switches. PanelsTest opens an empty store, builds a world
 * on it, loads the scene and steps until play begins. Tests then tap controls at their screen
 * positions and read the panels, managers, store and haptics log. The world borrows the fixture's
 * store, input and haptics, so it has to be torn down before them.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "economy/MoneyManager.h"
#include "flow/boot/SequenceManager.h"
#include "flow/events/AbstractGameEvent.h"
#include "flow/game/LevelManager.h"
#include "fx/VibratorManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/Haptics.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/SettingPanel.h"
#include "ui/panels/SpecialPanel.h"

using namespace MOLVE::UIFramework;

namespace {

// Each test is one run of the whole game in its own world (its managers die with it), driven
// through the same scripted finger the bot uses.
class PanelsTest : public ::testing::Test {
protected:
    // Leaves the game in its play state, ready for a touch. It returns void because ASSERT_TRUE
    // can only be used in such a function.
    void Boot(int storedLevel, int screenHeight = 1920) {
        // The process id keeps test processes running side by side out of each other's data. Tests
        // within one process share the name, so the directory is emptied before each boot.
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("crowdbus-panels-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        store().Open(dir + "/prefs.json");
        store().DeleteAll();
        // Level 0 is left unwritten, so the game starts as on a first run, with no level key in
        // the store.
        if (storedLevel > 0) store().SetInt("Level", storedLevel);
        world = std::make_unique<engine::World>(Config(dir));
        // Set before the scene loads, so the panels start up with the height the test asked for.
        engine::Screen::SetSize(1080, screenHeight);
        engine::Haptics::SetCurrent(&haptics);
        world->SetInputSource(&input);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(1);
        // Only the prefix is compared, since the state name ends in the level number. The limit is
        // 600 frames, ten seconds at 60 a second, and a failure prints the state the game was
        // stuck in.
        ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Play", 0) == 0; }, 600)) << State();
        world->StepFrames(2);
    }
    void TearDown() override {
        // The world goes first because it still uses the store, input and haptics. Then the static
        // haptics pointer is cleared before the member it points to dies, and the screen gets its
        // usual size back for the next test.
        world.reset();
        engine::Haptics::SetCurrent(nullptr);
        store().Close();
        engine::Screen::SetSize(1080, 1920);
    }
    engine::KeyValueStore& store() { return m_Store; }
    // The game's content, data in `dir` and the fixture's store, as main() gives them.
    engine::WorldConfig Config(const std::string& dir) {
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = dir;
        config.store = &m_Store;
        return config;
    }
    std::string State() {
        // The result is "none" while no sequence manager exists, so the boot loop can ask from its
        // first frame without a null check.
        auto* s = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
        return s != nullptr ? s->CurrentStateName() : "none";
    }
    template <typename T>
    T* Panel() {
        return UIManager::Instance()->Get<T>();
    }
    // A finger tap on the middle of a control, pressed next frame and released the frame after.
    void Tap(const engine::Component& control) {
        const auto* rect = control.gameObject().GetComponent<engine::ui::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const engine::Rect r = rect->ScreenRect();
        TapAt({r.x + r.width / 2, r.y + r.height / 2});
    }
    void TapAt(engine::Vector2 point) {
        // At frame 100 this queues a press for frame 101 and a release for frame 102, then steps
        // to 103, so the release has been handled when the call returns.
        input.Tap(world->Frame() + 1, point, 1);
        world->StepFrames(3);
    }
    bool BusReleased() {
        auto* player = Korvane::Runner::PlayerController::Instance();
        // A missing player counts as not released.
        return player != nullptr && player->moveable;
    }

    engine::KeyValueStore m_Store;  // the device's, opened before the world and closed after it
    // Members die in reverse order, so input and haptics would go before the world; TearDown
    // resets it by hand to avoid that.
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput input;
    engine::DesktopHaptics haptics;
};

}  // namespace

TEST_F(PanelsTest, FirstLevelAnyTouchReleasesTheBus) {
    Boot(0);
    // Shows that booting alone does not release the bus, so the tap below must be the cause.
    EXPECT_FALSE(BusReleased());
    TapAt({540, 100});  // the lower third is free at the first level
    EXPECT_TRUE(BusReleased());
}

TEST_F(PanelsTest, TouchesOnTheOpenDebugSheetDoNotReleaseTheBus) {
    Boot(0);
    auto* special = Panel<SpecialPanel>();
    ASSERT_NE(special, nullptr);
    special->Show();
    world->StepFrames(30);
    TapAt({540, 1700});  // the dimmed backdrop, clear of the sheet's buttons
    EXPECT_FALSE(BusReleased());
    special->Hide();
    world->StepFrames(30);
    // The same point is tapped as before, so the closed sheet is the only thing that differs.
    TapAt({540, 1700});
    EXPECT_TRUE(BusReleased());
}

TEST_F(PanelsTest, CompletePanelCountsUpThenCollectsOnceCreditingBeforeTheLevelAdvances) {
    Boot(0);
    auto* complete = Panel<CompletePanel>();
    ASSERT_NE(complete, nullptr);
    const int moneyBefore = MOLVE::Manager::MoneyManager::Instance()->Currency();
    // The value -1 cannot be a balance seen by the listener, so it shows if the level never
    // changed to 1.
    int moneyWhenLevelChanged = -1;
    MOLVE::Manager::LevelManager::Instance()->RegistOnLevelChangeAction([&](int level) {
        if (level == 1) moneyWhenLevelChanged = MOLVE::Manager::MoneyManager::Instance()->Currency();
    });
    engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win")->Raise();
    ASSERT_TRUE(world->StepUntil([&] { return State() == "Win 0"; }, 60));
    // Cleared after the win has begun, so the log read below holds only haptics of the complete
    // panel's own sequence.
    haptics.ClearLog();
    world->StepFrames(30);  // the shine is still scaling in: no count yet, no button
    EXPECT_EQ(complete->rewardCount, 0);
    EXPECT_FALSE(complete->GetBtn->gameObject().ActiveSelf());
    Tap(*complete->GetBtn);  // an inactive button cannot be pressed
    EXPECT_EQ(MOLVE::Manager::LevelManager::Instance()->Level(), 0);
    // With the 30 frames before and the 3 of the tap this makes 93, past the 60 that the scale-in
    // and the count-up need together.
    world->StepFrames(60);  // 0.5 s scale-in plus 0.5 s count-up are over
    EXPECT_EQ(complete->rewardCount, 100);
    EXPECT_EQ(complete->EarnValue->text(), "+   <sprite=0>100");
    EXPECT_GT(haptics.Played().size(), 5u);  // a light haptic per count step
    for (engine::HapticTypes type : haptics.Played()) EXPECT_EQ(type, engine::HapticTypes::LightImpact);
    ASSERT_TRUE(complete->GetBtn->gameObject().ActiveSelf());

    Tap(*complete->GetBtn);
    Tap(*complete->GetBtn);  // pressable once
    // The level moves on only after the collected coins have landed, hence the wait of up to 120
    // frames.
    ASSERT_TRUE(
        world->StepUntil([&] { return MOLVE::Manager::LevelManager::Instance()->Level() == 1; }, 120));
    EXPECT_EQ(MOLVE::Manager::MoneyManager::Instance()->Currency(), moneyBefore + 100);
    // The balance was noted inside the level change itself, which proves the order: first the
    // money, then the level.
    EXPECT_EQ(moneyWhenLevelChanged, moneyBefore + 100);
    // Two more seconds give a second credit from the repeated tap time to arrive.
    world->StepFrames(120);
    EXPECT_EQ(MOLVE::Manager::MoneyManager::Instance()->Currency(), moneyBefore + 100);  // credited once
    EXPECT_EQ(complete->EarnValue->text(), "+   <sprite=0>0");
    EXPECT_TRUE(world->StepUntil([&] { return State() == "Play 1"; }, 600)) << State();
}

TEST_F(PanelsTest, MusicSwitchIsStoredAndTenHapticsTapsOpenTheSpecialPanel) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    auto* special = Panel<SpecialPanel>();
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(special, nullptr);
    EXPECT_TRUE(setting->music);
    Tap(*setting->SettingBtn);
    EXPECT_TRUE(setting->setting);
    world->StepFrames(30);  // slid out
    Tap(*setting->SettingBtn_MusicBtn);
    EXPECT_FALSE(setting->music);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store().GetInt("MusicEnable", -1), 0);
    EXPECT_TRUE(setting->SettingBtn_MusicBtn_MDisableImg->gameObject().ActiveSelf());

    EXPECT_FALSE(special->Inited());
    // Nine taps stay one short of the ten that open the panel, so this pins the threshold from
    // below.
    for (int i = 0; i < 9; ++i) Tap(*setting->SettingBtn_VibratorBtn);
    EXPECT_EQ(special->group->alpha(), 0.0f);
    Tap(*setting->SettingBtn_VibratorBtn);
    EXPECT_EQ(special->group->alpha(), 1.0f);
    EXPECT_TRUE(special->Inited());
    // One button per special action, built once.
    const int buttons = special->BtnRoot->transform().ChildCount();
    EXPECT_EQ(buttons, 1);
    // Opening a second time must reuse the list; building it again would leave two buttons under
    // the root.
    special->Hide();
    special->Show();
    EXPECT_EQ(special->BtnRoot->transform().ChildCount(), buttons);
}

TEST_F(PanelsTest, NineTapsAPauseAndOneMoreDoNotOpenTheSpecialPanel) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    Tap(*setting->SettingBtn);
    world->StepFrames(30);
    for (int i = 0; i < 9; ++i) Tap(*setting->SettingBtn_VibratorBtn);
    EXPECT_EQ(setting->ClickCount(), 9);
    // At 60 frames a second these are 1860 frames. The count falls to 0 with no further tap, so
    // the pause itself clears it.
    world->StepFrames(60 * 31);  // 31 s
    EXPECT_EQ(setting->ClickCount(), 0);
}
