/*
 * Tests the bus body on a spawned bus: its scale, doors, wheels, deformers and size listeners. The
 * fixture spawns the bus and fetches the body and its deformer before each test. Scale and doors
 * are animated, so those tests step the world before reading the result, while sizes, wheel
 * offsets and deform factors are read straight after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusTestSupport.h"
#include "bus/WheelBehaviour.h"

namespace {

class BodyTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        player = SpawnBus();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use these
        // pointers without checking them again.
        ASSERT_NE(player, nullptr);
        body = player->BusBehaviour();
        ASSERT_NE(body, nullptr);
        deformer = body->DeformBehaviour();
        ASSERT_NE(deformer, nullptr);
    }
    engine::Vector3 BodyScale() const { return body->scaleTrans.Get()->LocalScale(); }

    PlayerController* player = nullptr;
    CarBehaviour* body = nullptr;
    CarDeformer* deformer = nullptr;
};

struct ScaleCase {
    float width, length, deform;
    engine::Vector3 scale;
    // The walls holding the load: the size without the bulge.
    engine::Vector3 walls;
};

TEST_F(BodyTest, ScaleFollowsSizeAndBulgeWithinItsLimits) {
    // The rows fit x = 1 + width - 0.6 x bulge, not below 0.8, and z = 1 + 0.5 x length - 0.4 x
    // bulge, not below 0.7. Width 0.5, length 1 and bulge 0.5 give 1.2 and 1.3; at size 0 a full
    // bulge would give 0.4 and 0.6, so both limits apply. The walls leave out the bulge term.
    const std::vector<ScaleCase> cases{
        {0.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        {1.0f, 1.0f, 0.0f, {2.0f, 1.0f, 1.5f}, {2.0f, 1.0f, 1.5f}},
        {0.0f, 0.0f, 1.0f, {0.8f, 1.0f, 0.7f}, {1.0f, 1.0f, 1.0f}},
        {0.5f, 1.0f, 0.5f, {1.2f, 1.0f, 1.3f}, {1.5f, 1.0f, 1.5f}},
        {1.0f, 1.0f, 1.0f, {1.4f, 1.0f, 1.1f}, {2.0f, 1.0f, 1.5f}},
        {0.2f, 0.0f, 0.5f, {0.9f, 1.0f, 0.8f}, {1.2f, 1.0f, 1.0f}},
    };
    ASSERT_NE(body->holdTrans.Get(), nullptr);
    for (const ScaleCase& c : cases) {
        body->SetWidth(c.width);
        body->SetLength(c.length);
        body->UpdateCarSize(c.deform);
        // Longer than the scale animation, so the final size is what gets compared.
        StepSeconds(0.5f);
        SCOPED_TRACE(testing::Message() << "w " << c.width << " l " << c.length << " d " << c.deform);
        ExpectNear(BodyScale(), c.scale);
        ExpectNear(body->holdTrans.Get()->LocalScale(), c.walls);
    }
}

TEST_F(BodyTest, ScaleAnimatesOverAThirdOfASecondFromWhereItIs) {
    body->SetWidth(1.0f);
    world->StepFrames(6);  // 0.1 s: part way
    const float partWay = BodyScale().x;
    EXPECT_GT(partWay, 1.0f);
    EXPECT_LT(partWay, 2.0f);
    body->SetWidth(0.0f);  // back: starts from the scale reached, not from the old target
    world->Step();
    // One frame after turning back the scale must lie between 1 and the value reached: a restart
    // from the old target of 2 would be above it, and a jump to the end would be exactly 1.
    EXPECT_LT(BodyScale().x, partWay);
    EXPECT_GT(BodyScale().x, 1.0f);
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(BodyScale().x, 1.0f);
}

TEST_F(BodyTest, SizeIsClampedAndEverySetNotifiesListeners) {
    std::vector<engine::Vector3> heard;
    body->RegistOnSizeChange([&](engine::Vector3 v) { heard.push_back(v); });
    ASSERT_EQ(heard.size(), 1u);
    ExpectNear(heard[0], {0, 0, 0});  // registration reports zero whatever the real size

    body->SetWidth(2.0f);
    EXPECT_FLOAT_EQ(body->Width(), 1.0f);
    body->SetLength(-1.0f);
    EXPECT_FLOAT_EQ(body->Length(), 0.0f);
    body->SetWidth(1.0f);  // unchanged value still notifies
    // One call at registration plus one for each of the three sets. The vector carries width in x
    // and length in z, so the clamped length of -1 arrives as 0.
    ASSERT_EQ(heard.size(), 4u);
    ExpectNear(heard[1], {1, 1, 0});
    ExpectNear(heard[3], {1, 1, 0});
}

TEST_F(BodyTest, ListenersMayRemoveThemselvesOrRegisterOthersWhileHearingAChange) {
    std::vector<std::string> heard;
    int once = 0;
    // The id is captured by reference because it is only assigned once registration returns. The
    // call made during registration still sees 0, which is why the callback returns early on a
    // zero width.
    once = body->RegistOnSizeChange([&](engine::Vector3 v) {
        if (v.x == 0.0f) return;  // the call at registration
        heard.push_back("once");
        body->RemoveOnSizeChange(once);
        body->RegistOnSizeChange(
            [&](engine::Vector3 w) { heard.push_back(w.x == 0.0f ? "new at once" : "new"); });
    });
    body->RegistOnSizeChange([&](engine::Vector3 v) {
        if (v.x != 0.0f) heard.push_back("steady");
    });
    body->SetWidth(1.0f);
    // The listener after the one that left still hears the change, and so does the one just added.
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "new at once", "steady", "new"}));
    heard.clear();
    body->SetWidth(0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"steady", "new"}));
}

TEST_F(BodyTest, DeformValueClampsAndDrivesBothDeformers) {
    deformer->SetDeformValue(2.0f);
    EXPECT_FLOAT_EQ(deformer->DeformValue(), deformer->DeformMaxValue());
    // Both factors are proportional to the clamped value: 0.5 gives -0.15 and 0.3, half of the
    // full -0.3 and 0.6.
    EXPECT_FLOAT_EQ(deformer->squashAndStretch.Get()->Factor(), -0.3f);
    EXPECT_FLOAT_EQ(deformer->cylindrify.Get()->Factor(), 0.6f);
    deformer->SetDeformValue(0.5f);
    EXPECT_FLOAT_EQ(deformer->squashAndStretch.Get()->Factor(), -0.15f);
    EXPECT_FLOAT_EQ(deformer->cylindrify.Get()->Factor(), 0.3f);
    deformer->ResetDeform();
    EXPECT_FLOAT_EQ(deformer->DeformValue(), 0.0f);
    EXPECT_FLOAT_EQ(deformer->cylindrify.Get()->Factor(), 0.0f);
}

TEST_F(BodyTest, DoorsSlideOpenAndShutOnTheirOwnSide) {
    DoorBehaviour* left = body->GetDoor(Side::Left);
    DoorBehaviour* right = body->GetDoor(Side::Right);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const float frontZ = left->leftDoor.Get()->LocalPosition().z;
    const float backZ = left->rightDoor.Get()->LocalPosition().z;
    const engine::Vector3 rightFront = right->leftDoor.Get()->LocalPosition();

    body->OpenCarDoor(true, Side::Left);
    EXPECT_TRUE(left->Open());
    EXPECT_FALSE(right->Open());
    world->StepFrames(3);
    // A copy of the running tween's handle, taken part way, shows whether the second open call
    // replaced it.
    const engine::Tween running = left->LeftDoorTween();
    ASSERT_TRUE(running.IsActive());
    body->OpenCarDoor(true, Side::Left);  // already open: nothing restarts
    EXPECT_EQ(left->LeftDoorTween(), running);
    EXPECT_TRUE(running.IsActive());

    StepSeconds(0.4f);
    // The two leaves of a door move apart along z, 0.6 each, while the right side's door stays
    // where it was.
    EXPECT_NEAR(left->leftDoor.Get()->LocalPosition().z, frontZ + 0.6f, 1e-4f);
    EXPECT_NEAR(left->rightDoor.Get()->LocalPosition().z, backZ - 0.6f, 1e-4f);
    ExpectNear(right->leftDoor.Get()->LocalPosition(), rightFront);

    // Side::None reaches the left door too, so no side has to be named to close it.
    body->OpenCarDoor(false, Side::None);
    StepSeconds(0.4f);
    EXPECT_FALSE(left->Open());
    EXPECT_NEAR(left->leftDoor.Get()->LocalPosition().z, frontZ, 1e-4f);
    EXPECT_NEAR(left->rightDoor.Get()->LocalPosition().z, backZ, 1e-4f);
}

TEST_F(BodyTest, ResetStopsDoorsWhereTheyWereClosed) {
    DoorBehaviour* left = body->GetDoor(Side::Left);
    // Read before opening, as the closed position the leaf must return to.
    const engine::Vector3 front = left->leftDoor.Get()->LocalPosition();
    body->OpenCarDoor(true, Side::None);
    world->StepFrames(5);
    body->ResetBehaviour();
    EXPECT_FALSE(left->Open());
    EXPECT_FALSE(left->LeftDoorTween().IsActive());
    // Further frames would show a tween that was still moving the leaf after the reset.
    world->StepFrames(5);
    ExpectNear(left->leftDoor.Get()->LocalPosition(), front);
}

TEST_F(BodyTest, DoorPositionIsOnTheGroundBesideTheDoor) {
    DoorBehaviour* left = body->GetDoor(Side::Left);
    // Halfway between the two leaves, lowered by one unit.
    const engine::Vector3 mid =
        (left->leftDoor.Get()->Position() + left->rightDoor.Get()->Position()) * 0.5f +
        engine::Vector3{0, -1, 0};
    ExpectNear(left->DoorPosition(), mid);
    // GetDoorPosition may spread the point along z by up to 0.6 either way, so it is sampled
    // repeatedly; x and y must not vary.
    for (int i = 0; i < 20; ++i) {
        const engine::Vector3 p = body->GetDoorPosition(Side::Left);
        EXPECT_NEAR(p.x, mid.x, 1e-4f);
        EXPECT_NEAR(p.y, mid.y, 1e-4f);
        EXPECT_LE(std::abs(p.z - mid.z), 0.6f + 1e-4f);
    }
    bool sawLeft = false, sawRight = false;
    // Without a side the point may fall at either door. The sign of x tells them apart, negative
    // being left, and forty samples are taken so that both turn up.
    for (int i = 0; i < 40; ++i) {
        const float x = body->GetDoorPosition(Side::None).x;
        (x < 0 ? sawLeft : sawRight) = true;
    }
    EXPECT_TRUE(sawLeft && sawRight);
}

TEST_F(BodyTest, WheelsMoveOutWithWidth) {
    auto* wheels = body->gameObject().GetComponent<WheelBehaviour>();
    ASSERT_NE(wheels, nullptr);
    ASSERT_FALSE(wheels->leftWheels.empty());
    for (const float w : {0.0f, 0.5f, 1.0f}) {
        body->SetWidth(w);
        // It is the wheel's first child that moves, with no frame stepped in between: width 0.5
        // puts it at -0.7 on the left and 0.7 on the right.
        for (const auto& wheel : wheels->leftWheels)
            ExpectNear(wheel.Get()->GetChild(0)->LocalPosition(), {-1.4f * w, 0, 0});
        for (const auto& wheel : wheels->rightWheels)
            ExpectNear(wheel.Get()->GetChild(0)->LocalPosition(), {1.4f * w, 0, 0});
    }
}

TEST_F(BodyTest, UpgradesSetTheSizeAtResetAndClampIntoRange) {
    SetUpgrades(0.35f, 1.7f);
    deformer->SetDeformValue(0.8f);
    // One reset both reads the upgrades, with 1.7 cut to 1, and clears the bulge set just before.
    body->ResetBehaviour();
    EXPECT_FLOAT_EQ(body->Width(), 0.35f);
    EXPECT_FLOAT_EQ(body->Length(), 1.0f);
    EXPECT_FLOAT_EQ(deformer->DeformValue(), 0.0f);
}

using BodyStartTest = BusTest;

// Built on BusTest directly, because BodyTest spawns its bus in SetUp, before a test could set the
// upgrades.
TEST_F(BodyStartTest, UpgradesAreAppliedWhenTheBodyStarts) {
    SetUpgrades(0.45f, 0.25f);
    PlayerController* player = SpawnBus();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->BusBehaviour()->Width(), 0.45f);
    EXPECT_FLOAT_EQ(player->BusBehaviour()->Length(), 0.25f);
}

}  // namespace
