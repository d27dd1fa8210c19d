/*
 * Checks that the helper turns the camera on its own object into an overlay drawn above the main
 * camera, and that it only logs a warning when there is none. No frame is stepped, so the work has
 * to happen while the component is being added.
 */
#include "camera/CameraStackAdditionHelp.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "platform/core/Log.h"

using engine::Vector3;

namespace {

TEST(CameraStack, AnExtraCameraIsDrawnOverTheMainCamera) {
    engine::World world;
    engine::Camera* main = cameratest::MakeMainCamera(Vector3(0, 5, -5), Vector3(0, 0, 0));
    // The extra camera now has to end up above 3, not merely above the depth of a new camera.
    main->depth = 3;
    engine::GameObject* extra = engine::GameObject::Create("UI Camera");
    engine::Camera* camera = extra->AddComponent<engine::Camera>();
    extra->AddComponent<CameraStackAdditionHelp>();
    EXPECT_TRUE(camera->overlay);
    EXPECT_GT(camera->depth, main->depth);
    EXPECT_FALSE(main->overlay);
}

TEST(CameraStack, WithoutACameraItWarnsAndChangesNothing) {
    engine::World world;
    engine::Camera* main = cameratest::MakeMainCamera(Vector3(0, 5, -5), Vector3(0, 0, 0));
    // The capture must exist before the component is added, because the warning is logged during
    // that call.
    engine::LogCapture capture;
    engine::GameObject::Create("Empty")->AddComponent<CameraStackAdditionHelp>();
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "no camera to stack"));
    EXPECT_FALSE(main->overlay);
}

}  // namespace
