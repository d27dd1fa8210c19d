#include <gtest/gtest.h>

#include "debug/SpecialActionManager.h"
#include "economy/MoneyManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using MOLVE::Manager::MoneyManager;
using MOLVE::Manager::SpecialActionManager;

namespace {

class SpecialActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::KeyValueStore::Device().DeleteAll();
        world.SetInputSource(&input);
        engine::GameObject* object = engine::GameObject::Create("[SpecialActionManager]");
        manager = object->AddComponent<SpecialActionManager>();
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

// The money account lives for the process, so each test looks at the change it makes.
TEST_F(SpecialActionTest, EachKeyPressCreditsOnceAndLogsGreen) {
    const int before = Money();
    engine::LogCapture capture;
    const std::int64_t now = world.Frame();
    input.KeyPress(now + 1, engine::KeyCode::G);
    input.KeyPress(now + 5, engine::KeyCode::G);
    world.StepFrames(10);
    EXPECT_EQ(Money(), before + 2000);
    EXPECT_TRUE(capture.Contains("<color=#00FF00>运行GetMoney事件</color>"));
}

TEST_F(SpecialActionTest, OtherKeysAndKeyboardOffRunNothing) {
    const int before = Money();
    const std::int64_t now = world.Frame();
    input.KeyPress(now + 1, engine::KeyCode::H);
    world.StepFrames(3);
    EXPECT_EQ(Money(), before);
    manager->keyBoardUse = true;
    input.KeyPress(world.Frame() + 1, engine::KeyCode::G);
    world.StepFrames(3);
    EXPECT_EQ(Money(), before);
    // The panel's buttons still work.
    const auto actions = manager->GetActionMap();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "GetMoney");
    actions[0].second();
    EXPECT_EQ(Money(), before + 1000);
}

TEST_F(SpecialActionTest, TableNameIsLowerCasedPressedNameIsNot) {
    SpecialAction found = SpecialAction::None;
    EXPECT_TRUE(manager->GetSpecialAction("g", found));
    EXPECT_EQ(found, SpecialAction::GetMoney);
    EXPECT_FALSE(manager->GetSpecialAction("G", found));
    EXPECT_EQ(found, SpecialAction::None);
}

TEST_F(SpecialActionTest, ASecondCallbackRunsAfterTheFirst) {
    std::vector<std::string> order;
    manager->RegistSpecialAction(SpecialAction::GetMoney, [&] { order.push_back("second"); });
    const int before = Money();
    manager->OnAnyButtonPress("g");
    EXPECT_EQ(Money(), before + 1000);
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    EXPECT_EQ(manager->GetActionMap().size(), 1u);
}
