/*
 * Loads the shipped main camera prefab and checks that it works as a chase camera: tagged as main,
 * carrying a follow behaviour, tilted down and aimed along the road. It then lets the camera
 * settle behind a bus and checks where the bus appears on the screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CameraTestSupport.h"
#include "camera/CameraFollowBehaviour.h"
#include "framework/utils/CameraExtend.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"

using engine::Vector3;

namespace {

class MainCameraTemplate : public cameratest::CameraWorld {
protected:
    MainCameraTemplate() {
        engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
        // Templates cached by an earlier test would otherwise be used instead of those in the
        // directory just set. That directory is static state too, so the destructor sets it again.
        engine::Resources::ClearCache();
    }
    ~MainCameraTemplate() override { engine::Paths::SetAssetsDirectory(""); }
};

TEST_F(MainCameraTemplate, FollowsTheBusFromBehindAndAboveLookingDownTheRoad) {
    const engine::GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/MainCamera");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* camera = engine::Instantiate(*prefab);
    EXPECT_TRUE(camera->CompareTag("MainCamera"));
    EXPECT_EQ(engine::Camera::main(), camera->GetComponent<engine::Camera>());
    auto* follow = CameraExtend::GetBehaviour<CameraFollowBehaviour>();
    ASSERT_NE(follow, nullptr);
    EXPECT_GT(follow->lerpSpeed, 0);
    EXPECT_GT(follow->offset.y, 0);
    EXPECT_LT(follow->offset.z, 0);

    // Looking down between 30 and 50 degrees, so the road ahead of the bus fills the screen.
    const Vector3 forward = camera->transform().Forward();
    // The forward vector has length 1, so the arcsine of its negated y is the angle below the
    // horizon: a y of -0.5 gives 30 degrees.
    const float down = glm::degrees(std::asin(-forward.y));
    EXPECT_GT(down, 30);
    EXPECT_LT(down, 50);
    // The angle alone would be the same for a camera facing backwards.
    EXPECT_GT(forward.z, 0);

    // The bus, settled under the follow, sits on the screen, in its lower half.
    engine::GameObject* bus = engine::GameObject::Create("Bus");
    bus->transform().SetPosition(Vector3(0, 0, 40));
    follow->target = &bus->transform();
    // Ten seconds of frames, since the test knows only that the speed is above zero and the camera
    // must have stopped moving before it is measured.
    world.StepFrames(600);
    const Vector3 onScreen = camera->GetComponent<engine::Camera>()->WorldToViewportPoint(Vector3(0, 0, 40));
    EXPECT_GT(onScreen.y, 0.1f);
    EXPECT_LT(onScreen.y, 0.5f);
    EXPECT_NEAR(onScreen.x, 0.5f, 1e-3f);
}

}  // namespace
