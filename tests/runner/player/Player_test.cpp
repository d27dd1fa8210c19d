/*
 * Drives the bus through its controller in a stepped game world and checks speed, steering, size,
 * boarding, the win event and reset. PlayerTest spawns the bus and switches its finger reader off.
 * PlayerWinTest adds a game manager and counts win events, while InputTest switches the reader
 * back on and feeds it a scripted finger. A test sets state on the controller, steps the world
 * where time matters, and reads the result back. SetMaxXPosition has to come before
 * SetDeltaPosition for steering to have an effect, because the target is scaled by the road width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../bus/body/BusTestSupport.h"
#include "flow/events/AbstractGameEvent.h"
#include "flow/events/IGameEventListener.h"
#include "framework/utils/Layer.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "runner/GameManager.h"
#include "runner/InputManager.h"

namespace {

using Korvane::Runner::PlayerController;
using Preset = PlayerController::PlayerSpeedPreset;

class PlayerTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        player = SpawnBus();
        ASSERT_NE(player, nullptr);
        // These tests steer through the controller directly; the bus's own finger reader would
        // cancel that every frame without a touch.
        input = player->gameObject().GetComponentInChildren<Korvane::Runner::InputManager>();
        ASSERT_NE(input, nullptr);
        input->SetEnabled(false);
    }
    float Z() const { return player->transform().Position().z; }
    float X() const { return player->transform().Position().x; }

    // Both pointers are looked up again in SetUp, as gtest builds a new fixture object for each
    // test.
    PlayerController* player = nullptr;
    Korvane::Runner::InputManager* input = nullptr;
};

TEST_F(PlayerTest, PresetsGiveTheirTableSpeeds) {
    struct Case {
        Preset preset;
        float speed;
    };
    // The custom speed differs from the three table speeds, so a mix-up between presets shows.
    player->m_CustomPlayerSpeed = 7.5f;
    // The last case casts 9, a value outside the named presets, and expects the custom speed as
    // the fallback.
    for (const Case& c : std::vector<Case>{{Preset::Slow, 5},
                                           {Preset::Medium, 10},
                                           {Preset::Fast, 20},
                                           {Preset::Custom, 7.5f},
                                           {static_cast<Preset>(9), 7.5f}}) {
        player->m_PlayerSpeed = c.preset;
        EXPECT_FLOAT_EQ(player->GetDefaultSpeed(), c.speed);
        // ResetSpeed brings the bus to rest and puts the target back to the preset's speed, so the
        // bus has to accelerate again.
        player->ResetSpeed();
        EXPECT_FLOAT_EQ(player->Speed(), 0.0f);
        EXPECT_FLOAT_EQ(player->TargetSpeed(), c.speed);
    }
}

TEST_F(PlayerTest, SpeedEasesAtItsRatesAndNeverOvershoots) {
    player->moveable = true;
    const float dt = 1.0f / 60.0f;
    float previous = player->Speed();
    // At 10 units per second squared the bus needs 60 frames to reach 10; the other 30 frames show
    // that it stays there.
    for (int i = 0; i < 90; ++i) {
        world->Step();
        const float gained = player->Speed() - previous;
        EXPECT_LE(player->Speed(), 10.0f + 1e-5f);
        // The exact gain is checked only below the target, because the last step may be cut short
        // to land on it.
        if (player->Speed() < 10.0f) {
            EXPECT_NEAR(gained, 10.0f * dt, 1e-4f) << i;
        }
        previous = player->Speed();
    }
    EXPECT_FLOAT_EQ(player->Speed(), 10.0f);
    // The target drops from 10 to 6. Braking runs at 20, twice the rate of speeding up, so the 4
    // units are lost in 0.2 s, or 12 of the 30 frames.
    player->AdjustSpeed(-4.0f);
    for (int i = 0; i < 30; ++i) {
        world->Step();
        const float lost = previous - player->Speed();
        EXPECT_GE(player->Speed(), 6.0f - 1e-5f);
        if (player->Speed() > 6.0f) {
            EXPECT_NEAR(lost, 20.0f * dt, 1e-4f) << i;
        }
        previous = player->Speed();
    }
    EXPECT_FLOAT_EQ(player->Speed(), 6.0f);
}

TEST_F(PlayerTest, WithoutAutoDriveTheBusCoastsToAStopWhenTheFingerLifts) {
    player->m_AutoMoveForward = false;
    player->moveable = true;
    player->SetMaxXPosition(8);
    // A delta of 0 leaves the target in the middle but still counts as a finger on the screen,
    // which is what drives the bus while auto drive is off.
    player->SetDeltaPosition(0);
    world->StepFrames(60);
    EXPECT_GT(player->Speed(), 5.0f);
    player->CancelMovement();
    // Even from the full speed of 10, braking at 20 takes 30 frames, so 60 are enough to stop.
    world->StepFrames(60);
    EXPECT_FLOAT_EQ(player->Speed(), 0.0f);
}

TEST_F(PlayerTest, TargetSpeedNeverGoesBelowZero) {
    player->m_PlayerSpeed = Preset::Custom;
    player->m_CustomPlayerSpeed = 3.0f;
    player->ResetSpeed();
    // 3 - 4 would be -1 and is held at 0. The lost part isn't remembered: adding 4 afterwards
    // gives 4, not 3.
    player->AdjustSpeed(-4.0f);
    EXPECT_FLOAT_EQ(player->TargetSpeed(), 0.0f);
    player->AdjustSpeed(4.0f);
    EXPECT_FLOAT_EQ(player->TargetSpeed(), 4.0f);
}

TEST_F(PlayerTest, SteeringStopsAtTheRoadEdgeAndIsLimitedPerFrame) {
    player->SetMaxXPosition(6.0f);
    player->moveable = true;
    world->StepFrames(30);
    player->SetDeltaPosition(0.4f);  // 2 x 3 x 0.4 = 2.4
    EXPECT_FLOAT_EQ(player->TargetPosition(), 2.4f);
    // 2 x 3 x 5 = 30 lies far off the road, so the target is held at half the width, 3.
    player->SetDeltaPosition(5.0f);
    EXPECT_FLOAT_EQ(player->TargetPosition(), 3.0f);
    for (int i = 0; i < 300; ++i) {
        const float x0 = X(), z0 = Z();
        world->Step();
        // A frame may move the bus sideways by at most half of what it moves forward. At full
        // speed that is 1/6 forward and 1/12 to the side, so a standing bus can't slide sideways.
        EXPECT_LE(std::abs(X() - x0), 0.5f * (Z() - z0) + 1e-5f) << i;
        EXPECT_LE(X(), 3.0f + 1e-5f);
    }
    EXPECT_NEAR(X(), 3.0f, 1e-3f);
    player->SetDeltaPosition(-10.0f);
    EXPECT_FLOAT_EQ(player->TargetPosition(), -3.0f);
}

TEST_F(PlayerTest, SteeringBeforeTheLevelWidthIsKnownLogsAndHoldsTheMiddle) {
    engine::LogCapture capture;
    // No width has been set here, so the target can't be worked out. The touch is still recorded,
    // as HasInput shows.
    player->SetDeltaPosition(0.5f);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Player cannot move because SetMaxXPosition"));
    EXPECT_FLOAT_EQ(player->TargetPosition(), 0.0f);
    EXPECT_TRUE(player->HasInput());
}

TEST_F(PlayerTest, MultiplyingGatesLiftAnEmptySizeButHalvingKeepsIt) {
    struct Case {
        float start, factor, width;
    };
    CarBehaviour* body = player->BusBehaviour();
    // A factor above 1 adds 0.1 to a small size, since 0 could never grow by multiplying: 0.05 x
    // 1.5 = 0.075 becomes 0.175. 0.4 x 2 gets no such lift, and 0.8 x 2 = 1.6 is capped at 1.
    for (const Case& c : std::vector<Case>{{0.0f, 2.0f, 0.1f},
                                           {0.0f, 0.5f, 0.0f},
                                           {0.4f, 2.0f, 0.8f},
                                           {0.05f, 1.5f, 0.175f},
                                           {0.8f, 2.0f, 1.0f}}) {
        body->SetWidth(c.start);
        player->MulWidth(c.factor);
        EXPECT_NEAR(body->Width(), c.width, 1e-6f) << c.start << " x " << c.factor;
        body->SetLength(c.start);
        player->MulLength(c.factor);
        EXPECT_NEAR(body->Length(), c.width, 1e-6f) << c.start << " x " << c.factor;
    }
    // Adding keeps to the same range of 0 to 1: 0.9 + 0.2 ends at 1 and 0.2 - 0.3 at 0.
    body->SetWidth(0.9f);
    player->AddWidth(0.2f);
    EXPECT_FLOAT_EQ(body->Width(), 1.0f);
    body->SetLength(0.2f);
    player->AddLength(-0.3f);
    EXPECT_FLOAT_EQ(body->Length(), 0.0f);
}

TEST_F(PlayerTest, ContactBoxAndSmokeFollowTheSize) {
    CarBehaviour* body = player->BusBehaviour();
    body->SetWidth(0.0f);
    body->SetLength(0.0f);
    const engine::Vector3 small = player->ColliderBox()->Size();
    const engine::Vector3 smokeSmall = player->Smoke()->transform().LocalPosition();
    body->SetWidth(1.0f);
    body->SetLength(1.0f);
    ExpectNear(player->ColliderBox()->Size(), {3.0f, small.y, 5.5f});
    ExpectNear(player->Smoke()->transform().LocalPosition(), {1.2f, smokeSmall.y, -3.0f});
    // Half width with no length separates the two axes: x must lie midway between its end values
    // while z stays at the small one. Height doesn't change with either size.
    body->SetWidth(0.5f);
    body->SetLength(0.0f);
    ExpectNear(player->ColliderBox()->Size(), {(small.x + 3.0f) / 2, small.y, small.z});
    ExpectNear(player->Smoke()->transform().LocalPosition(),
               {(smokeSmall.x + 1.2f) / 2, smokeSmall.y, smokeSmall.z});
    EXPECT_LT(small.x, 3.0f);
    EXPECT_LT(small.z, 5.5f);
}

// Counts raises of the level's win event.
class WinCounter final : public Korvane::Core::IGameEventListener {
public:
    void OnEventRaised() override { ++raised; }
    int raised = 0;
};

class PlayerWinTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        engine::GameObject* go = engine::GameObject::Create("GameManager");
        game = go->AddComponent<Korvane::Runner::GameManager>();
        game->m_WinEvent =
            dynamic_cast<Korvane::Core::AbstractGameEvent*>(engine::Resources::LoadAsset("Events/Win"));
        ASSERT_NE(game->WinEvent(), nullptr);
        game->WinEvent()->AddListener(&counter);
    }
    void TearDown() override {
        // The counter is a member of the fixture and dies with it, so it leaves the event's
        // listeners first. TearDown also runs after a failed assertion in SetUp, hence the null
        // check.
        if (game->WinEvent() != nullptr) game->WinEvent()->RemoveListener(&counter);
        PlayerTest::TearDown();
    }
    Korvane::Runner::GameManager* game = nullptr;
    WinCounter counter;
};

TEST_F(PlayerWinTest, AnEmptyBusPastTheEndStandsAndRaisesTheWin) {
    player->moveable = true;
    world->StepFrames(10);
    player->SetEndForward(true);
    const float z = Z();
    world->Step();
    // The event is raised again in each frame the empty bus stands past the end: once here, then
    // three more times for a total of 4. A listener has to cope with repeats.
    EXPECT_EQ(counter.raised, 1);
    EXPECT_FLOAT_EQ(Z(), z);
    world->StepFrames(3);
    EXPECT_EQ(counter.raised, 4);
    EXPECT_FLOAT_EQ(Z(), z);
}

TEST_F(PlayerWinTest, ALoadedBusPastTheEndDrivesOnAndDriftsLeft) {
    Board(*player->Container(), 2);
    player->moveable = true;
    world->StepFrames(30);
    player->SetEndForward(true);
    player->SetMaxXPosition(8);
    // Obeyed, this would put the target at the right edge, x = 4. The negative x below shows that
    // the drift to the left wins.
    player->SetDeltaPosition(1);  // steering is ignored past the end
    const float z = Z();
    world->StepFrames(120);
    EXPECT_EQ(counter.raised, 0);
    EXPECT_GT(Z(), z);
    EXPECT_LT(X(), 0.0f);
    EXPECT_GE(X(), -0.4f);
}

TEST_F(PlayerTest, TouchingAWaitingPassengerTakesItAboard) {
    Passenger* p = SpawnPassenger({0.2f, 0.0f, 0.5f});  // inside the contact box
    world->StepFrames(2);
    EXPECT_TRUE(player->Container()->IsAboard(*p));
    EXPECT_EQ(p->gameObject().Layer(), Layer::OnBus);
}

TEST_F(PlayerTest, AFullBusLeavesATouchedPassengerAndPushesItAside) {
    PassengerContainer* store = player->Container();
    Board(*store, store->Capacity());
    ASSERT_FALSE(store->Available());
    // One passenger on each side of the middle shows that the push goes outward, away from the
    // bus's centre line. Both start at 0.3 and must pass 0.35.
    Passenger* right = SpawnPassenger({0.3f, 0.0f, 0.5f});
    Passenger* left = SpawnPassenger({-0.3f, 0.0f, -0.5f});
    world->StepFrames(10);
    EXPECT_FALSE(store->IsAboard(*right));
    EXPECT_EQ(right->gameObject().Layer(), Layer::Passenger);
    EXPECT_GT(right->transform().Position().x, 0.35f);
    EXPECT_LT(left->transform().Position().x, -0.35f);
}

TEST_F(PlayerTest, ResetPutsTheBusBackToWaitAtTheStart) {
    SetUpgrades(0.3f, 0.6f);
    Board(*player->Container(), 3);
    player->moveable = true;
    // The state is disturbed in several ways first, with riders, upgrades, speed and the end flag,
    // so that reset has something to undo.
    player->SetEndForward(true);
    world->StepFrames(30);
    player->ResetPlayer();
    EXPECT_FALSE(player->moveable);
    EXPECT_FALSE(player->EndForward());
    EXPECT_FLOAT_EQ(player->Speed(), 0.0f);
    EXPECT_FLOAT_EQ(player->TargetSpeed(), 10.0f);
    ExpectNear(player->transform().Position(), {0, 0, 0});
    EXPECT_EQ(player->Container()->PassengerCount(), 0);
    // Reset returns the size to the upgrades set above, not to zero.
    EXPECT_FLOAT_EQ(player->BusBehaviour()->Width(), 0.3f);
    EXPECT_FLOAT_EQ(player->BusBehaviour()->Length(), 0.6f);
    // Further frames show that the bus really waits: nothing left over from the drive moves it.
    world->StepFrames(10);
    ExpectNear(player->transform().Position(), {0, 0, 0});
}

class InputTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        world->SetInputSource(&finger);
        input->SetEnabled(true);
        player->SetMaxXPosition(10.0f);
    }
    engine::ScriptedInput finger;
};

TEST_F(InputTest, ANewTouchStartsWithoutAJumpThenDragsTheTarget) {
    // Scripted touches are keyed by frame number, and the next Step runs frame f. The press falls
    // in the first step, the move in the second and the release within the three after that.
    const std::int64_t f = world->Frame() + 1;
    finger.Press(f, {300, 900});
    finger.Move(f + 1, {408, 950});
    finger.Release(f + 3);
    world->Step();
    EXPECT_TRUE(player->HasInput());
    EXPECT_FLOAT_EQ(player->TargetPosition(), 0.0f);
    world->Step();
    // 108 px of 1080 with sensitivity 1.5 over a 10-wide road: 2 x 5 x 0.15
    EXPECT_NEAR(player->TargetPosition(), 1.5f, 1e-4f);
    world->StepFrames(3);
    // Lifting the finger ends the input but leaves the target where the drag put it.
    EXPECT_FALSE(player->HasInput());
    EXPECT_NEAR(player->TargetPosition(), 1.5f, 1e-4f);
}

TEST_F(InputTest, ASecondInputManagerRemovesItself) {
    auto* first = Korvane::Runner::InputManager::Instance();
    ASSERT_NE(first, nullptr);
    // The Ref turns null once its object is destroyed, so it shows that the second manager took
    // its whole game object with it, not just the component.
    const engine::Ref<engine::GameObject> extra(engine::GameObject::Create("Input2"));
    extra.Get()->AddComponent<Korvane::Runner::InputManager>();
    EXPECT_EQ(extra.Get(), nullptr);
    EXPECT_EQ(Korvane::Runner::InputManager::Instance(), first);
}

}  // namespace
