#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow/boot/SequenceManager.h"
#include "flow/events/AbstractGameEvent.h"
#include "flow/game/LevelManager.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "runner/GameManager.h"
#include "runner/LevelDefinition.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"

using Korvane::Core::AbstractGameEvent;
using Korvane::Gameplay::SequenceManager;

namespace {

// Each test here is a whole run of the game in a world of its own (its managers die with it).
class SequenceTest : public ::testing::Test {
protected:
    void Boot(int storedLevel, int extraSceneLatency = 0) {
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("crowdbus-seq-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        store().Open(dir + "/prefs.json");
        store().DeleteAll();
        if (storedLevel > 0) store().SetInt("Level", storedLevel);
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = dir;
        config.store = &m_Store;
        world = std::make_unique<engine::World>(config);
        world->SetInputSource(&input);
        engine::SceneManager::SetExtraLatencyFrames(extraSceneLatency);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(0);
        win = engine::Resources::Load<AbstractGameEvent>("Events/Win");
        cont = engine::Resources::Load<AbstractGameEvent>("Events/Continue");
        ASSERT_NE(win, nullptr);
        ASSERT_NE(cont, nullptr);
    }
    void TearDown() override {
        engine::SceneManager::SetExtraLatencyFrames(0);
        world.reset();
        store().Close();
    }
    engine::KeyValueStore& store() { return m_Store; }
    engine::KeyValueStore m_Store;  // the device's, opened before the world and closed after it
    SequenceManager* sequence() { return engine::FindObjectOfType<SequenceManager>(); }
    std::string State() {
        SequenceManager* s = sequence();
        return s != nullptr ? s->CurrentStateName() : "no sequence";
    }
    // Steps until the machine is in `state`; fails the test if it does not get there in time.
    void ExpectState(const std::string& state, int maxFrames = 600) {
        const bool reached = world->StepUntil([&] { return State() == state; }, maxFrames);
        ASSERT_TRUE(reached) << "expected state " << state << ", still in " << State();
    }
    int Level() { return MOLVE::Manager::LevelManager::Instance()->Level(); }
    // What the complete panel's collect does, without the fly effect.
    void Collect() {
        cont->Raise();
        MOLVE::Manager::LevelManager::Instance()->NextLevel();
    }

    // What a player does on the complete panel: wait for the count-up to bring the collect button
    // in, then tap it, and let the coins fly.
    void TapCollect() {
        auto* complete = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::CompletePanel>();
        ASSERT_NE(complete, nullptr);
        const bool shown = world->StepUntil(
            [&] {
                const engine::ui::Button* button = complete->GetBtn.Get();
                return button != nullptr && button->gameObject().ActiveInHierarchy();
            },
            300);
        ASSERT_TRUE(shown) << "the collect button never came";
        const engine::Rect r =
            complete->GetBtn->gameObject().GetComponent<engine::ui::RectTransform>()->ScreenRect();
        input.Tap(world->Frame() + 1, {r.x + r.width / 2, r.y + r.height / 2}, 1);
    }

    engine::ScriptedInput input;
    std::unique_ptr<engine::World> world;
    AbstractGameEvent* win = nullptr;
    AbstractGameEvent* cont = nullptr;
};

}  // namespace

TEST_F(SequenceTest, BootsThroughTheLoadingSceneIntoTheStoredLevel) {
    Boot(0);
    // 1.5 s of loading screen: the boot scene is not there before.
    world->StepFrames(80);
    EXPECT_EQ(sequence(), nullptr);
    ExpectState("Play 0");
    EXPECT_TRUE(MOLVE::UIFramework::UIManager::Instance()->IsInited());
    auto* main = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::MainPanel>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->levelTxt.Get(), nullptr);
    EXPECT_EQ(main->levelTxt->text(), "Level 1");
}

TEST_F(SequenceTest, WinAndContinueWalkEveryEntryAndWrapToTheFirstWithTheLevelStillRising) {
    Boot(0);
    ExpectState("Play 0");
    const int entries = static_cast<int>(sequence()->Levels().size());
    ASSERT_GE(entries, 2);
    for (int played = 0; played < entries + 1; ++played) {
        const int entry = played % entries;
        ASSERT_EQ(State(), "Play " + std::to_string(entry));
        win->Raise();
        ExpectState("Win " + std::to_string(entry));
        auto* complete = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::CompletePanel>();
        ASSERT_NE(complete, nullptr);
        Collect();
        EXPECT_EQ(Level(), played + 1);
        EXPECT_EQ(store().GetInt("Level"), played + 1);
        ExpectState("Play " + std::to_string((entry + 1) % entries));
    }
}

TEST_F(SequenceTest, EachEntryBuildsItsLevelDefinitionWithOneFreshSetOfManagers) {
    Boot(7);
    ExpectState("Play 7");
    struct Entry {
        const char* path;
        int index;
    };
    for (const Entry& entry : {Entry{"Levels/Level08", 7}, Entry{"Levels/Level09", 8}}) {
        const char* path = entry.path;
        auto* definition = engine::Resources::Load<Korvane::Runner::LevelDefinition>(path);
        ASSERT_NE(definition, nullptr) << path;
        auto* game = Korvane::Runner::GameManager::Instance();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->CurrentLevel(), definition) << path;
        EXPECT_NE(game->CurrentTerrainGO(), nullptr) << path;
        std::vector<Korvane::Runner::PlayerController*> buses;
        engine::FindObjectsOfType<Korvane::Runner::PlayerController>(buses);
        EXPECT_EQ(buses.size(), 1u) << "the last level's bus outlived it";
        // The bus waits for the first touch.
        ASSERT_NE(Korvane::Runner::PlayerController::Instance(), nullptr);
        EXPECT_FALSE(Korvane::Runner::PlayerController::Instance()->moveable);
        win->Raise();
        ExpectState("Win " + std::to_string(entry.index));
        Collect();
        ExpectState("Play " + std::to_string(entry.index + 1));
    }
}

TEST_F(SequenceTest, StoredLevelSelectsItsEntryByRemainder) {
    Boot(7);
    SequenceManager* s = nullptr;
    ASSERT_TRUE(world->StepUntil([&] { return (s = sequence()) != nullptr; }, 300));
    const int entries = static_cast<int>(s->Levels().size());
    ExpectState("Play " + std::to_string(7 % entries));
    auto* main = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::MainPanel>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->levelTxt.Get(), nullptr);
    EXPECT_EQ(main->levelTxt->text(), "Level 8");
}

TEST_F(SequenceTest, AfterTheLastEntryASlowUnloadStillReachesTheFirstEntry) {
    SequenceManager* s = nullptr;
    Boot(0);
    ASSERT_TRUE(world->StepUntil([&] { return (s = sequence()) != nullptr; }, 300));
    const int entries = static_cast<int>(s->Levels().size());
    // Jump to the last entry the way the game would after winning the earlier ones.
    for (int i = 0; i + 1 < entries; ++i) {
        ExpectState("Play " + std::to_string(i));
        win->Raise();
        ExpectState("Win " + std::to_string(i));
        Collect();
    }
    ExpectState("Play " + std::to_string(entries - 1));
    // Unloading now takes far longer than the 0.1 s after which the next start is raised.
    engine::SceneManager::SetExtraLatencyFrames(30);
    win->Raise();
    ExpectState("Win " + std::to_string(entries - 1));
    // The panel raises an event the win state does not follow; only the delayed start moves on.
    MOLVE::Manager::LevelManager::Instance()->NextLevel();
    ExpectState("Play 0", 900);
    EXPECT_EQ(Level(), entries);
}

TEST_F(SequenceTest, CollectingOnThePanelAroundTheLastEntryPlaysEveryEntryOnceInOrder) {
    // The game boots once per process, so the entry count comes from the level files it will list.
    int entries = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(CROWDBUS_ASSETS_DIR) / "Resources/Levels"))
        if (file.path().filename().string().rfind("Level", 0) == 0) ++entries;
    ASSERT_GE(entries, 3);
    // Two levels before the end of the list, so the run crosses the wrap.
    Boot(entries - 2);
    ASSERT_TRUE(world->StepUntil([&] { return sequence() != nullptr; }, 300));
    ASSERT_EQ(static_cast<int>(sequence()->Levels().size()), entries);
    const int first = entries - 2;
    for (int level = first; level < first + 4; ++level) {
        const int entry = level % entries;
        ExpectState("Play " + std::to_string(entry), 900);
        EXPECT_EQ(Level(), level);
        // A level takes a while to drive; the delayed start of this one is long past.
        world->StepFrames(60);
        win->Raise();
        ExpectState("Win " + std::to_string(entry));
        TapCollect();
        // The coins land, the level number rises, and the next entry loads.
        ASSERT_TRUE(world->StepUntil([&] { return State() != "Win " + std::to_string(entry); }, 600))
            << State();
        EXPECT_EQ(store().GetInt("Level"), level + 1);
    }
    ExpectState("Play " + std::to_string((first + 4) % entries), 900);
    // Nothing else starts once the machine has arrived.
    world->StepFrames(120);
    EXPECT_EQ(State(), "Play " + std::to_string((first + 4) % entries));
    EXPECT_EQ(Level(), first + 4);
}
