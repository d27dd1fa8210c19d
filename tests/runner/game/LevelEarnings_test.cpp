// Money earned in a level of the booted game: a roadside station pays the Income upgrade's value
// times the passengers delivered, rounded up; the end station where the bus last stopped sets the
// complete panel's multiplier, and collecting credits the reward for the level.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/road/End.h"
#include "bus/road/Station.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeManager.h"
#include "flow/boot/SequenceManager.h"
#include "flow/game/LevelManager.h"
#include "framework/pool/ObjectPool.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"

namespace {

using Korvane::Runner::PlayerController;
using MOLVE::Manager::MoneyManager;
using MOLVE::UIFramework::CompletePanel;

// The whole game booted into a level (its managers die with the test's world). The bus is never
// released, so it stays where the test puts it.
class LevelEarningsTest : public ::testing::Test {
protected:
    void Boot(int storedLevel, int incomeLevel) {
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("crowdbus-earnings-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        engine::Screen::SetSize(1080, 1920);
        store().Open(dir + "/prefs.json");
        store().DeleteAll();
        store().SetInt("Level", storedLevel);
        store().SetInt("Income", incomeLevel);
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = dir;
        config.store = &m_Store;
        world = std::make_unique<engine::World>(config);
        world->SetInputSource(&input);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(1);
        ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Play", 0) == 0; }, 600)) << State();
        world->StepFrames(2);
        bus = PlayerController::Instance();
        ASSERT_NE(bus, nullptr);
        ASSERT_FALSE(bus->moveable);
    }
    void TearDown() override {
        world.reset();
        store().Close();
    }
    engine::KeyValueStore& store() { return m_Store; }
    std::string State() {
        auto* s = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
        return s != nullptr ? s->CurrentStateName() : "none";
    }
    void Board(int n) {
        for (int i = 0; i < n; ++i) {
            Passenger* p =
                MOLVE::Manager::ObjectPool::Instance()->Instantiate<Passenger>("Prefabs/Passenger");
            ASSERT_NE(p, nullptr);
            p->transform().SetPosition(bus->transform().Position() + engine::Vector3(0, 0, 40));
            bus->Container()->AddPassenger(*p);
        }
    }
    void Put(engine::Vector3 at, int frames) {
        bus->transform().SetPosition(at);
        world->StepFrames(frames);
    }
    void Tap(const engine::Component& control) {
        const auto* rect = control.gameObject().GetComponent<engine::ui::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const engine::Rect r = rect->ScreenRect();
        input.Tap(world->Frame() + 1, {r.x + r.width / 2, r.y + r.height / 2}, 1);
        world->StepFrames(3);
    }
    static int Money() { return MoneyManager::Instance()->Currency(); }

    engine::KeyValueStore m_Store;  // the device's, opened before the world and closed after it
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput input;
    PlayerController* bus = nullptr;
};

}  // namespace

TEST(LevelReward, IsTheMultiplierTimesTwentyPerLevelPlusAHundredRoundedUp) {
    const struct {
        float multiplier;
        int level;
        int reward;
    } cases[] = {
        {1.0f, 0, 100},
        {1.0f, 1, 120},
        {1.5f, 3, 240},
        {2.9f, 0, 290},
        {1.1f, 4, 198},
        {2.0f, 19, 960},
        // Single precision on purpose: 1.2f x 100 lands just above 120.
        {1.2f, 0, 121},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletePanel::Reward(c.multiplier, c.level), c.reward)
            << c.multiplier << " at level " << c.level;
}

TEST_F(LevelEarningsTest, ARoadsideStationCreditsTheIncomeTimesTheDeliveredRoundedUp) {
    Boot(2, 1);  // Income level 1: 1.1 per passenger
    ASSERT_FLOAT_EQ(
        MOLVE::Manager::UpgradeManager::Instance()->GetUpgradeValue(MOLVE::Manager::UpgradeType::Income),
        1.1f);
    engine::GameObject* tile = engine::Resources::LoadTemplate("Prefabs/Road-Station-Left");
    ASSERT_NE(tile, nullptr);
    Station* station =
        engine::Instantiate(*tile, {0, 0, 4000}, engine::Quat::Identity())->GetComponentInChildren<Station>();
    ASSERT_NE(station, nullptr);
    station->SetCount(36);
    Board(7);
    const int before = Money();
    Put({0, 0, 4015}, 20);  // seven steps, one passenger each
    EXPECT_EQ(station->LastCount(), 7);
    EXPECT_EQ(bus->Container()->PassengerCount(), 0);
    EXPECT_EQ(Money(), before);  // the coins are still flying
    ASSERT_TRUE(world->StepUntil([&] { return Money() != before; }, 300));
    EXPECT_EQ(Money(), before + 8);  // 1.1 x 7 = 7.7
    EXPECT_EQ(store().GetInt("Money", -1), Money());
    world->StepFrames(120);
    EXPECT_EQ(Money(), before + 8);  // credited once
}

TEST_F(LevelEarningsTest, TheLastEndStationReachedSetsTheRewardThatCollectingCredits) {
    Boot(2, 0);
    auto* complete = MOLVE::UIFramework::UIManager::Instance()->Get<CompletePanel>();
    ASSERT_NE(complete, nullptr);
    End* end = engine::FindObjectOfType<End>();
    ASSERT_NE(end, nullptr);
    const float z = end->transform().Position().z;
    const int start = Money();
    Board(25);
    Put({-0.4f, 0, z}, 3);
    ASSERT_TRUE(bus->EndForward());
    // 10 at x 1, 11 at x 1.1, the last 4 at x 1.2.
    for (float at : {9.0f, 19.0f, 29.0f}) Put({-0.4f, 0, z + at}, 40);
    EXPECT_EQ(bus->Container()->PassengerCount(), 0);
    EXPECT_NEAR(complete->mulValue, 1.2f, 1e-5f);
    EXPECT_EQ(State(), "Play 2");  // not won before the empty bus is driving

    bus->moveable = true;  // an empty bus past the end wins
    ASSERT_TRUE(world->StepUntil([&] { return State() == "Win 2"; }, 60)) << State();
    EXPECT_NEAR(complete->mulValue, 1.2f, 1e-5f);
    ASSERT_TRUE(world->StepUntil([&] { return complete->GetBtn->gameObject().ActiveSelf(); }, 300));
    const int reward = 168;  // 1.2 x (20 x 2 + 100)
    EXPECT_EQ(complete->rewardCount, reward);
    Tap(*complete->GetBtn);
    ASSERT_TRUE(
        world->StepUntil([&] { return MOLVE::Manager::LevelManager::Instance()->Level() == 3; }, 300));
    // The end stations pay for their passengers as well: 10 + 11 + 4 at Income 1.
    EXPECT_EQ(Money(), start + 25 + reward);
    EXPECT_EQ(store().GetInt("Money", -1), start + 25 + reward);
}
