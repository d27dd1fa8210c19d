/*
 * Checks two components that move an object by themselves: one swings it along an axis around its
 * placed position, the other turns it about an axis. The axis tests run once for each of X, Y and
 * Z. The swing follows the game clock, while the turn is a fixed step per frame, so the frame rate
 * matters only to the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "AnimTestSupport.h"
#include "fx/anim/MoveSelf.h"
#include "fx/anim/RotateSelf.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace animtest {
namespace {

using engine::Vector3;

// The two axes are kept apart because the same name can mean different directions for moving and
// turning, as Y does.
struct AxisCase {
    const char* towards;
    Vector3 moveAxis;
    Vector3 turnAxis;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.towards;
}

// AnimTest already derives from ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class SelfAxes : public AnimTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(SelfAxes, MoveSelfSwingsAlongItsAxisAroundWhereItWasPlaced) {
    const AxisCase& c = GetParam();
    // The first raw string ends with the opening quote of the value and the second begins with its
    // closing quote, so X becomes "towards": "X".
    engine::GameObject* go = Spawn(std::string(R"({"name": "Arrow", "position": [1, 2, 3], "components": [
        {"type": "MoveSelf", "auto": true, "towards": ")") +
                                   c.towards + R"(", "moveSpeed": 2, "moveRadius": 0.5}]})");
    ASSERT_NE(go, nullptr);
    for (int i = 0; i < 4; ++i) {
        world.StepFrames(17);
        const float swing = 0.5f * std::sin(2 * engine::Time::time());
        ExpectNear(go->transform().LocalPosition(), Vector3(1, 2, 3) + c.moveAxis * swing, 1e-4f);
    }
    EXPECT_EQ(go->GetComponent<MoveSelf>()->direction, c.moveAxis);
}

TEST_P(SelfAxes, RotateSelfTurnsAboutItsAxisByItsSpeedEveryFrame) {
    const AxisCase& c = GetParam();
    engine::GameObject* go = Spawn(std::string(R"({"name": "Fan", "components": [
        {"type": "RotateSelf", "auto": true, "towards": ")") +
                                   c.towards + R"(", "rotateSpeed": 3}]})");
    ASSERT_NE(go, nullptr);
    world.StepFrames(10);
    // Ten frames at 3 degrees each make 30, whatever time a frame took.
    const engine::Quaternion expected = engine::Quat::AngleAxis(30, c.turnAxis);
    EXPECT_LT(engine::Quat::Angle(go->transform().LocalRotation(), expected), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Axes, SelfAxes,
                         ::testing::Values(AxisCase{"X", {1, 0, 0}, {1, 0, 0}},
                                           // The turn about Y goes round the downward axis.
                                           AxisCase{"Y", {0, 1, 0}, {0, -1, 0}},
                                           AxisCase{"Z", {0, 0, 1}, {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.towards); });

class MoveSelfTest : public AnimTest {};

TEST_F(MoveSelfTest, PutsTheObjectBackWhereItWasWhenDisabled) {
    engine::GameObject* go = Spawn(R"({"name": "Arrow", "position": [0, 1, 0], "components": [
        {"type": "MoveSelf", "auto": true, "towards": "Y", "moveSpeed": 3, "moveRadius": 2}]})");
    auto* move = go->GetComponent<MoveSelf>();
    world.StepFrames(20);
    // Makes sure the arrow is well away from its place, or the return checked below would prove
    // nothing.
    ASSERT_GT(std::abs(go->transform().LocalPosition().y - 1), 0.5f);
    move->SetEnabled(false);
    EXPECT_EQ(go->transform().LocalPosition(), Vector3(0, 1, 0));
    EXPECT_FALSE(Registered(move));
    // Further frames show that no late update moves it again.
    world.StepFrames(5);
    EXPECT_EQ(go->transform().LocalPosition(), Vector3(0, 1, 0));
}

class RotateSelfTest : public AnimTest {};

TEST_F(RotateSelfTest, TurnsTwiceAsFarInASecondAtSixtyFramesAsAtThirty) {
    engine::GameObject* go = Spawn(R"({"name": "Fan", "components": [
        {"type": "RotateSelf", "auto": true, "towards": "Z", "rotateSpeed": 1}]})");
    const auto turned = [&] {
        return engine::Quat::Angle(go->transform().LocalRotation(), engine::Quat::Identity());
    };
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 30.0f);
    EXPECT_NEAR(turned(), 30, 0.1f);
    // Measured afresh from zero, as the second run would otherwise start from the 30 degrees
    // already turned.
    go->transform().SetLocalRotation(engine::Quat::Identity());
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    EXPECT_NEAR(turned(), 60, 0.1f);
}

}  // namespace
}  // namespace animtest
