/*
 * Checks how the camera eases towards its target's position plus an offset, while the offset
 * itself eases towards a newly requested one. The tests set the speed, the target and the offset,
 * step the world by frames of a sixtieth of a second and compare the camera's position with the
 * same sum done by hand. Without a target, the behaviour falls back on the object that carries a
 * PlayerController.
 */
#include "camera/CameraFollowBehaviour.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "framework/utils/CameraExtend.h"
#include "runner/PlayerController.h"

using cameratest::ExpectNear;
using engine::Vector3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Follow : public cameratest::CameraWorld {
protected:
    Follow() {
        camera = cameratest::MakeMainCamera(Vector3(3, 4, 5), Vector3(3, 0, 15));
        bus = engine::GameObject::Create("Bus");
        // With the offset below, the camera's goal is (0, 0, 10) + (0, 11, -10) = (0, 11, 0), well
        // away from its start at (3, 4, 5).
        bus->transform().SetPosition(Vector3(0, 0, 10));
        follow = camera->gameObject().AddComponent<CameraFollowBehaviour>();
        follow->target = &bus->transform();
        follow->offset = Vector3(0, 11, -10);
    }

    Vector3 CameraPosition() const { return camera->transform().Position(); }

    engine::Camera* camera = nullptr;
    engine::GameObject* bus = nullptr;
    CameraFollowBehaviour* follow = nullptr;
};

TEST_F(Follow, ALerpSpeedOfZeroNeverMovesTheCamera) {
    follow->lerpSpeed = 0;
    const engine::Quaternion rotation = camera->transform().Rotation();
    world.Step();
    follow->SetNewOffset(Vector3(0, 20, -20));
    bus->transform().SetPosition(Vector3(5, 0, 40));
    // The offset and the bus have both changed, but the factor is 0 in each frame, so neither
    // curOffset nor the position may follow.
    world.StepFrames(60);
    ExpectNear(CameraPosition(), Vector3(3, 4, 5));
    ExpectNear(follow->curOffset, follow->offset);
    EXPECT_EQ(camera->transform().Rotation(), rotation);
}

TEST_F(Follow, EasesTheOffsetAndThePositionTowardsTheNewView) {
    follow->lerpSpeed = 6;  // a tenth of the way per frame
    const float t = 6 * kFrame;
    world.Step();
    EXPECT_EQ(follow->curOffset, follow->offset);
    EXPECT_EQ(follow->newOffset, follow->offset);
    // With t = 0.1 the camera goes from (3, 4, 5) a tenth of the way to (0, 11, 0), which is (2.7,
    // 4.7, 4.5).
    Vector3 expected = Vector3(3, 4, 5) + t * ((Vector3(0, 0, 10) + follow->offset) - Vector3(3, 4, 5));
    ExpectNear(CameraPosition(), expected);

    const Vector3 wide(0, 16, -14);
    follow->SetNewOffset(wide);
    world.Step();
    // The offset eases first and the position then uses the eased value in the same frame: the
    // offset becomes (0, 11.5, -10.4), so the camera heads for (0, 11.5, -0.4), not for the final
    // view.
    const Vector3 offset = follow->offset + t * (wide - follow->offset);
    ExpectNear(follow->curOffset, offset);
    expected = expected + t * ((Vector3(0, 0, 10) + offset) - expected);
    ExpectNear(CameraPosition(), expected);

    // Each frame leaves 0.9 of the gap, so after 300 frames what remains is far below the
    // tolerance.
    world.StepFrames(300);
    ExpectNear(CameraPosition(), Vector3(0, 0, 10) + wide, 1e-3f);

    follow->ResetNewOffsetToOrigin();
    EXPECT_EQ(follow->newOffset, follow->offset);
    world.StepFrames(300);
    ExpectNear(CameraPosition(), Vector3(0, 11, 0), 1e-3f);
}

TEST_F(Follow, AFastFollowClampsToTheTargetAtOnce) {
    // 1000 / 60 is about 16.7; without a clamp to 1 the camera would shoot far past its goal.
    follow->lerpSpeed = 1000;
    world.Step();
    ExpectNear(CameraPosition(), Vector3(0, 11, 0));
    bus->transform().SetPosition(Vector3(2, 0, 30));
    world.Step();
    ExpectNear(CameraPosition(), Vector3(2, 11, 20));
}

TEST_F(Follow, WithoutATargetOrABusTheCameraStays) {
    // The fixture's object is named Bus but has no PlayerController, so it does not count as a bus
    // to follow.
    follow->target = nullptr;
    follow->lerpSpeed = 5;
    world.StepFrames(10);
    ExpectNear(CameraPosition(), Vector3(3, 4, 5));
}

TEST_F(Follow, WithoutATargetItFollowsTheBusAndThenTheNextBus) {
    follow->target = nullptr;
    follow->lerpSpeed = 1000;
    engine::GameObject* first = engine::GameObject::Create("Bus1");
    first->transform().SetPosition(Vector3(1, 0, 20));
    first->AddComponent<Korvane::Runner::PlayerController>();
    world.Step();
    ExpectNear(CameraPosition(), Vector3(1, 11, 10));

    engine::Destroy(first);
    // One frame runs with no bus at all, so the behaviour must get over the lost one before it
    // picks up the next.
    world.Step();
    engine::GameObject* second = engine::GameObject::Create("Bus2");
    second->transform().SetPosition(Vector3(-1, 0, 5));
    second->AddComponent<Korvane::Runner::PlayerController>();
    world.Step();
    ExpectNear(CameraPosition(), Vector3(-1, 11, -5));
}

TEST_F(Follow, AFollowDisabledStopsAndAFollowReenabledGoesOn) {
    follow->lerpSpeed = 1000;
    world.Step();
    follow->SetEnabled(false);
    bus->transform().SetPosition(Vector3(0, 0, 50));
    world.StepFrames(3);
    ExpectNear(CameraPosition(), Vector3(0, 11, 0));
    follow->SetEnabled(true);
    world.Step();
    ExpectNear(CameraPosition(), Vector3(0, 11, 40));
}

TEST_F(Follow, IsFoundOnTheMainCameraThroughTheCameraRegistry) {
    EXPECT_EQ(CameraExtend::GetBehaviour<CameraFollowBehaviour>(), follow);
}

}  // namespace
