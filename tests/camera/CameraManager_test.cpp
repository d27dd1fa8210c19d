/*
 * Checks where the camera rig places the camera and what it looks at. The rig takes the player
 * position, adds the preset's offset and the adjustable one, and aims at a second point built in
 * the same way; locking and smoothing then change how the camera follows. Placement is triggered
 * either by stepping a frame or by calling ResetCamera directly. The rig is a single instance, and
 * so is the PlayerController it follows.
 */
#include "camera/CameraManager.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "runner/PlayerController.h"

using cameratest::ExpectNear;
using engine::Vector3;
using Korvane::Runner::CameraManager;
using Preset = Korvane::Runner::CameraManager::CameraAnglePreset;

namespace {

class Rig : public cameratest::CameraWorld {
protected:
    Rig() {
        // The camera starts at the origin, so the positions expected later can come only from the
        // rig or from a test that moves the camera itself.
        camera = cameratest::MakeMainCamera(Vector3(0, 0, 0), Vector3(0, 0, 1));
        rig = camera->gameObject().AddComponent<CameraManager>();
    }

    // The camera looks at `point`: it lies straight ahead along the camera's forward.
    void ExpectLooksAt(const Vector3& point) const {
        const engine::Transform& t = camera->transform();
        // The point must not coincide with the camera's position, since a zero vector has no
        // direction to normalize.
        ExpectNear(t.Forward(), glm::normalize(point - t.Position()));
    }

    Korvane::Runner::PlayerController* MakeBus(const Vector3& position) {
        engine::GameObject* object = engine::GameObject::Create("Bus");
        object->transform().SetPosition(position);
        return object->AddComponent<Korvane::Runner::PlayerController>();
    }

    engine::Camera* camera = nullptr;
    CameraManager* rig = nullptr;
};

TEST_F(Rig, WithoutABusTheCameraFramesAPointAboveTheOrigin) {
    ASSERT_EQ(Korvane::Runner::PlayerController::Instance(), nullptr);
    world.Step();
    ExpectNear(rig->GetPlayerPosition(), Vector3(0, 1, 0));
    ExpectNear(camera->transform().Position(), Vector3(0, 6, -9));
    ExpectLooksAt(Vector3(0, 3, 6));
}

TEST_F(Rig, PresetsGiveTheirOffsetsWithTheEditorOffsetsOnTop) {
    struct Case {
        Preset preset;
        Vector3 offset;
        Vector3 lookAt;
        bool locked;
    };
    const Case cases[] = {{Preset::Behind, {0, 5, -9}, {0, 2, 6}, false},
                          {Preset::Overhead, {0, 9, -5}, {0, 0, 4}, false},
                          {Preset::Side, {5, 5, -8}, {-0.5f, 1, 2}, true},
                          {Preset::FirstPerson, {0, 1, 0}, {0, 1, 2}, false},
                          {Preset::Custom, {0, 0, 0}, {0, 0, 0}, false}};
    rig->m_LookAtOffset = Vector3(0, 0.5f, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        rig->m_CameraAnglePreset = c.preset;
        // The offset is replaced, not added up: it still reads (1, 2, 3) after the fifth case. For
        // Side the camera offset becomes (5, 5, -8) + (1, 2, 3) = (6, 7, -5).
        rig->AdjastOffset(Vector3(1, 2, 3));
        EXPECT_EQ(rig->GetOffset(), Vector3(1, 2, 3));
        ExpectNear(rig->GetCameraOffset(), c.offset + Vector3(1, 2, 3));
        ExpectNear(rig->GetCameraLookAtOffset(), c.lookAt + Vector3(0, 0.5f, 0));
        EXPECT_EQ(rig->GetCameraLockStatus(), c.locked);
        // The lock holds if either the preset or this flag asks for it. The flag is cleared again
        // so that the next case sees its preset's own status.
        rig->m_LockCameraPosition = true;
        EXPECT_TRUE(rig->GetCameraLockStatus());
        rig->m_LockCameraPosition = false;
    }
}

TEST_F(Rig, BehindTheBusTheCameraStandsAtTheOffsetAndLooksAhead) {
    Korvane::Runner::PlayerController* bus = MakeBus(Vector3(1, 0, 50));
    ASSERT_EQ(Korvane::Runner::PlayerController::Instance(), bus);
    world.Step();
    // The top is read after the step, so the camera is compared with where the bus stands at the
    // end of the frame.
    const Vector3 top = bus->GetPlayerTop();
    ExpectNear(camera->transform().Position(), top + Vector3(0, 5, -9));
    ExpectLooksAt(top + Vector3(0, 2, 6));
}

TEST_F(Rig, TheSidePresetDoesNotFollowTheSteering) {
    rig->m_CameraAnglePreset = Preset::Side;
    Korvane::Runner::PlayerController* bus = MakeBus(Vector3(-3, 0, 10));
    // Side is a locked preset, so the player's x counts as 0 and the camera's x stays at 0 + 5
    // wherever the bus steers.
    for (const float x : {-3.0f, 0.0f, 2.5f}) {
        bus->transform().SetPosition(Vector3(x, 0, 10));
        rig->ResetCamera();
        EXPECT_NEAR(camera->transform().Position().x, 5, 1e-4f);
        EXPECT_NEAR(rig->GetPlayerPosition().x, 0, 1e-6f);
    }
}

TEST_F(Rig, ResetCameraWithAnOffsetPlacesAtOnceEvenWhenSmoothing) {
    rig->m_SmoothCameraFollow = true;
    // No frame is stepped: the call itself must store the offset and jump to (0, 1, 0) + (0, 5,
    // -9) + (0, 1, -1) = (0, 7, -10).
    rig->ResetCamera(Vector3(0, 1, -1));
    ExpectNear(camera->transform().Position(), Vector3(0, 7, -10));
    EXPECT_EQ(rig->GetOffset(), Vector3(0, 1, -1));
}

TEST_F(Rig, SmoothingEasesSidewaysAndInHeightButNeverLagsAlongTheRoad) {
    rig->m_SmoothCameraFollow = true;
    rig->m_SmoothCameraFollowStrength = 6;  // a tenth of the way per frame
    camera->transform().SetPosition(Vector3(4, 0, 0));
    world.Step();
    const Vector3 target(0, 6, -9);
    const Vector3 expected = Vector3(4, 0, 0) + 0.1f * (target - Vector3(4, 0, 0));
    // The tenth applies to x and y, which go from 4 to 3.6 and from 0 to 0.6, while z is at -9 at
    // once.
    ExpectNear(camera->transform().Position(), Vector3(expected.x, expected.y, target.z));
}

TEST_F(Rig, SmoothingWithALongFrameJumpsStraightToTheTarget) {
    rig->m_SmoothCameraFollow = true;
    // 100 / 60 is about 1.67, so the factor has to be clamped to 1 or the camera would pass its
    // target.
    rig->m_SmoothCameraFollowStrength = 100;
    camera->transform().SetPosition(Vector3(4, 0, 0));
    world.Step();
    ExpectNear(camera->transform().Position(), Vector3(0, 6, -9));
    ExpectLooksAt(Vector3(0, 3, 6));
}

TEST_F(Rig, ASecondRigDestroysItsOwnObject) {
    engine::GameObject* other = engine::GameObject::Create("Other Camera");
    other->AddComponent<CameraManager>();
    const engine::Ref<engine::GameObject> ref(other);
    // No frame has run, so the duplicate must already have destroyed its object while being added,
    // leaving the first rig as the instance.
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(CameraManager::Instance(), rig);
}

}  // namespace
