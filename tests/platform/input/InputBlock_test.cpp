#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace {

TEST(InputBlock, WhileBlockedTheGameReadsNothingAndTheCoverStillSeesThePointer) {
    engine::World world;
    engine::ScriptedInput input;
    world.SetInputSource(&input);
    std::vector<std::string> buttons;
    engine::Input::AddAnyButtonListener([&](std::string_view control) { buttons.emplace_back(control); });
    input.KeyDown(1, engine::KeyCode::G);
    world.Step();
    ASSERT_TRUE(engine::Input::GetKey(engine::KeyCode::G));
    engine::Input::SetBlocked(true);
    input.Press(2, {10, 20});
    input.KeyDown(2, engine::KeyCode::P);
    world.Step();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::P));
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::G));  // held from before, hidden all the same
    EXPECT_FALSE(engine::Input::anyKeyDown());
    EXPECT_EQ(buttons, (std::vector<std::string>{"g"}));
    const engine::Input::Pointer raw = engine::Input::UnblockedPointer();
    EXPECT_TRUE(raw.down);
    EXPECT_EQ(raw.position.x, 10);
    EXPECT_EQ(raw.position.y, 20);
    engine::Input::SetBlocked(false);
    input.Move(3, {12, 20});
    world.Step();
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::touchCount(), 1);
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::G));
}

}  // namespace
