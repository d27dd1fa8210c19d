/*
 * Drives SpecialActionManager with scripted key presses and judges each press by the change in the
 * MoneyManager balance and by the logged line. The fixture gives the manager a one-row key table
 * and steps the world once, so its GetMoney callback is registered before a test begins. Tests
 * then script keys for coming frames and step past them, or call the manager directly to check
 * name lookup and callbacks without input. The last test uses no fixture and checks the key table
 * of the shipped prefab instead.
 */
#include <gtest/gtest.h>

#include "debug/SpecialActionManager.h"
#include "economy/MoneyManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

using MOLVE::Manager::MoneyManager;
using MOLVE::Manager::SpecialActionManager;

namespace {

class SpecialActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device store is reached through a static call and outlasts a test, so it is emptied
        // before and after each one to keep balances from carrying over.
        engine::KeyValueStore::Device().DeleteAll();
        world.SetInputSource(&input);
        engine::GameObject* object = engine::GameObject::Create("[SpecialActionManager]");
        manager = object->AddComponent<SpecialActionManager>();
        // The row's path ends in a lower-case "g", the spelling the lookups in the tests below
        // must use.
        manager->registKeyAction = {{"<Keyboard>/g", "G", SpecialAction::GetMoney}};
        world.Step();  // Start registers GetMoney
    }
    void TearDown() override { engine::KeyValueStore::Device().DeleteAll(); }
    int Money() { return MoneyManager::Instance()->Currency(); }

    engine::World world;
    engine::ScriptedInput input;
    SpecialActionManager* manager = nullptr;
};

}  // namespace

// Each test looks at the change it makes to the money account.
TEST_F(SpecialActionTest, EachKeyPressCreditsOnceAndLogsGreen) {
    // Tests compare with the balance read here, so none depends on the starting amount.
    const int before = Money();
    engine::LogCapture capture;
    const std::int64_t now = world.Frame();
    input.KeyPress(now + 1, engine::KeyCode::G);
    input.KeyPress(now + 5, engine::KeyCode::G);
    world.StepFrames(10);
    // Both presses, at now + 1 and now + 5, fall within the ten frames stepped: 2 x 1000 = 2000.
    EXPECT_EQ(Money(), before + 2000);
    EXPECT_TRUE(capture.Contains("<color=#00FF00>运行GetMoney事件</color>"));
}

TEST_F(SpecialActionTest, OtherKeysAndKeyboardOffRunNothing) {
    const int before = Money();
    const std::int64_t now = world.Frame();
    input.KeyPress(now + 1, engine::KeyCode::H);
    world.StepFrames(3);
    EXPECT_EQ(Money(), before);
    // Despite its name, true turns the key handling off: the same G press now credits nothing.
    manager->keyBoardUse = true;
    // The frame is read again because three have passed; now + 1 already lies behind.
    input.KeyPress(world.Frame() + 1, engine::KeyCode::G);
    world.StepFrames(3);
    EXPECT_EQ(Money(), before);
    // The panel's buttons still work.
    const auto actions = manager->GetActionMap();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "GetMoney");
    // Calls the registered callback directly, so keyBoardUse has no say in it.
    actions[0].second();
    EXPECT_EQ(Money(), before + 1000);
}

TEST_F(SpecialActionTest, TableNameIsLowerCasedPressedNameIsNot) {
    SpecialAction found = SpecialAction::None;
    EXPECT_TRUE(manager->GetSpecialAction("g", found));
    EXPECT_EQ(found, SpecialAction::GetMoney);
    // A failed lookup also resets its output: found held GetMoney from the call above and comes
    // back as None.
    EXPECT_FALSE(manager->GetSpecialAction("G", found));
    EXPECT_EQ(found, SpecialAction::None);
}

TEST_F(SpecialActionTest, ASecondCallbackRunsAfterTheFirst) {
    std::vector<std::string> order;
    // Registering again for the same action adds to it: one press still credits 1000 and also runs
    // this one, while the action map keeps a single entry.
    manager->RegistSpecialAction(SpecialAction::GetMoney, [&] { order.push_back("second"); });
    const int before = Money();
    manager->OnAnyButtonPress("g");
    EXPECT_EQ(Money(), before + 1000);
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    EXPECT_EQ(manager->GetActionMap().size(), 1u);
}

TEST_F(SpecialActionTest, AKeyHeldForManyFramesIsOnePress) {
    const int before = Money();
    const std::int64_t now = world.Frame();
    input.KeyDown(now + 1, engine::KeyCode::G);
    input.KeyUp(now + 40, engine::KeyCode::G);
    // Runs past the release at now + 40, so neither the held frames nor the release may credit
    // again.
    world.StepFrames(45);
    EXPECT_EQ(Money(), before + 1000);
}

TEST_F(SpecialActionTest, AnEntryWhoseActionHasNoCallbackLogsButRunsNothing) {
    // Added after the first step, so the press must be matched against the table as it stands
    // then. The match alone brings the log line; None has no callback to run.
    manager->registKeyAction.push_back({"<Keyboard>/h", "H", SpecialAction::None});
    const int before = Money();
    engine::LogCapture capture;
    input.KeyPress(world.Frame() + 1, engine::KeyCode::H);
    world.StepFrames(3);
    EXPECT_TRUE(capture.Contains("<color=#00FF00>运行None事件</color>"));
    EXPECT_EQ(Money(), before);
}

// The game's own key table, as authored.
TEST(SpecialActionTable, TheGKeyGrantsMoney) {
    engine::World world;
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    engine::GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/SpecialActionManager");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* object = engine::Instantiate(*prefab);
    auto* manager = object->GetComponent<SpecialActionManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->keyBoardUse);
    SpecialAction found = SpecialAction::None;
    // Pressed names are not lower-cased, so this also checks that the engine's own name for G
    // matches the authored row. The world is not stepped, as the lookup needs only the table.
    EXPECT_TRUE(manager->GetSpecialAction(engine::KeyName(engine::KeyCode::G), found));
    EXPECT_EQ(found, SpecialAction::GetMoney);
}
