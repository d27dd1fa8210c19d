#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/events/LevelCompletedEvent.h"
#include "flow/game/AppPauseDetector.h"
#include "flow/game/GameManager.h"
#include "flow/game/LevelManager.h"
#include "flow/game/SaveManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using MOLVE::Manager::GameManager;
using MOLVE::Manager::LevelManager;

namespace {

struct Recorder : Korvane::Core::IGameEventListener {
    void OnEventRaised() override { ++raised; }
    int raised = 0;
};

}  // namespace

// The level manager lives in the world: each test boots its own on an empty store.
class LevelManagerTest : public ::testing::Test {
protected:
    LevelManagerTest() { store.DeleteAll(); }
    ~LevelManagerTest() override { store.DeleteAll(); }

    engine::World world;
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
};

TEST_F(LevelManagerTest, StartsFromTheStoreAsOneInstance) {
    LevelManager* levels = LevelManager::Instance();
    EXPECT_EQ(levels, LevelManager::Instance());
    EXPECT_EQ(levels->Level(), 0);
}

TEST_F(LevelManagerTest, HandlersHearTheLevelAtOnceThenEveryChangeWhichIsStored) {
    LevelManager* levels = LevelManager::Instance();
    std::vector<std::string> heard;
    levels->RegistOnLevelChangeAction([&](int level) { heard.push_back("A" + std::to_string(level)); });
    levels->RegistOnLevelChangeAction([&](int level) { heard.push_back("B" + std::to_string(level)); });
    EXPECT_EQ(heard, (std::vector<std::string>{"A0", "B0"}));

    levels->LastLevel();  // at 0: nothing happens
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(store.HasKey("Level"));

    for (int i = 0; i < 4; ++i) levels->NextLevel();
    heard.clear();
    levels->NextLevel();
    EXPECT_EQ(heard, (std::vector<std::string>{"A5", "B5"}));
    EXPECT_EQ(store.GetInt("Level"), 5);
}

TEST_F(LevelManagerTest, LastLevelStepsBackAndIsStored) {
    LevelManager* levels = LevelManager::Instance();
    for (int i = 0; i < 5; ++i) levels->NextLevel();
    levels->LastLevel();
    EXPECT_EQ(levels->Level(), 4);
    EXPECT_EQ(store.GetInt("Level"), 4);
}

TEST(GameManager, SwitchLogsCallsActionsThenHandlersThenSetsTheState) {
    engine::World world;
    GameManager* game = GameManager::Instance();
    ASSERT_EQ(GameManager::State(), GameState::None);
    EXPECT_FALSE(GameManager::IsStateEqual({}));
    EXPECT_TRUE(GameManager::IsStateEqual({GameState::Ready, GameState::None}));

    std::vector<std::string> order;
    const int action = game->RegistStateAction(GameState::Playing, [&] {
        order.push_back(std::string("action, state was ") + GameStateName(GameManager::State()));
    });
    const int removed =
        game->RegistStateAction(GameState::Playing, [&] { order.push_back("removed action"); });
    game->RemoveStateAction(GameState::Playing, removed);
    const int handler = game->RegistOnStateChangeAction([&](GameState s) {
        order.push_back(std::string("change to ") + GameStateName(s) + ", state was " +
                        GameStateName(GameManager::State()));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"change to None, state was None"}));  // called at registration
    order.clear();

    engine::LogCapture capture;
    game->Switch(GameState::None);  // the current state: nothing
    EXPECT_TRUE(capture.Entries().empty());
    game->Switch(GameState::Playing);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#FF00FF>游戏状态：切换Playing</color>");
    EXPECT_EQ(order,
              (std::vector<std::string>{"action, state was None", "change to Playing, state was None"}));
    EXPECT_EQ(GameManager::State(), GameState::Playing);

    game->RemoveStateAction(GameState::Playing, action);
    game->RemoveOnStateChangeAction(handler);
    game->Switch(GameState::None);
    EXPECT_EQ(GameManager::State(), GameState::None);
}

TEST(AppPauseDetector, LosingFocusOrPausingRaisesRegainingDoesNot) {
    engine::World world;
    Korvane::Gameplay::LevelCompletedEvent pauseEvent;
    Recorder recorder;
    pauseEvent.AddListener(&recorder);
    auto* detector = engine::GameObject::Create("Detector")->AddComponent<Korvane::Core::AppPauseDetector>();
    detector->m_PauseEvent = &pauseEvent;

    world.NotifyApplicationFocus(false);
    EXPECT_TRUE(detector->IsPaused());
    EXPECT_EQ(recorder.raised, 1);
    world.NotifyApplicationFocus(true);
    EXPECT_FALSE(detector->IsPaused());
    EXPECT_EQ(recorder.raised, 1);
    world.NotifyApplicationPause(true);
    EXPECT_TRUE(detector->IsPaused());
    EXPECT_EQ(recorder.raised, 2);
    world.NotifyApplicationPause(false);
    EXPECT_FALSE(detector->IsPaused());
    EXPECT_EQ(recorder.raised, 2);
}

TEST(SaveManager, ReadsAndWritesTheStoreOnEveryAccess) {
    engine::World world;
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
    store.DeleteAll();
    auto* save = engine::GameObject::Create("Save")->AddComponent<Korvane::Runner::SaveManager>();
    EXPECT_EQ(Korvane::Runner::SaveManager::Instance(), save);
    EXPECT_EQ(Korvane::Runner::SaveManager::LevelProgress(), 0);
    EXPECT_FALSE(Korvane::Runner::SaveManager::IsQualityLevelSaved());
    store.SetInt("LevelProgress", 7);
    EXPECT_EQ(Korvane::Runner::SaveManager::LevelProgress(), 7);
    Korvane::Runner::SaveManager::SetXP(2.5f);
    EXPECT_EQ(store.GetFloat("Xp"), 2.5f);
    Korvane::Runner::SaveManager::SetQualityLevel(2);
    EXPECT_TRUE(Korvane::Runner::SaveManager::IsQualityLevelSaved());
    store.DeleteAll();
}
