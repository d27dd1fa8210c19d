#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* object = engine::GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        camera = object->AddComponent<engine::Camera>();
        object->transform().SetPosition({0, 5, -10});
    }
    engine::World world;
    engine::Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    engine::GameObject::Create("Other")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

// Found by walking the scenes: inactive objects, disabled cameras and other tags are passed over
// wherever they stand in the hierarchy, and the first match in hierarchy order wins.
TEST_F(CameraTest, MainSkipsInactiveDisabledAndUntaggedCamerasInHierarchyOrder) {
    camera->SetEnabled(false);
    engine::GameObject* hiddenParent = engine::GameObject::Create("Hidden");
    engine::GameObject* hidden = engine::GameObject::Create("Hidden Camera");
    hidden->SetTag("MainCamera");
    hidden->transform().SetParent(&hiddenParent->transform(), false);
    hidden->AddComponent<engine::Camera>();
    hiddenParent->SetActive(false);
    engine::GameObject* rig = engine::GameObject::Create("Rig");
    rig->AddComponent<engine::Camera>();  // untagged, ahead of the tagged ones below
    engine::GameObject* first = engine::GameObject::Create("First");
    first->SetTag("MainCamera");
    first->transform().SetParent(&rig->transform(), false);
    engine::Camera* expected = first->AddComponent<engine::Camera>();
    engine::GameObject* second = engine::GameObject::Create("Second");
    second->SetTag("MainCamera");
    second->transform().SetParent(&rig->transform(), false);
    second->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), expected);
    hiddenParent->SetActive(true);
    EXPECT_EQ(engine::Camera::main(), hidden->GetComponent<engine::Camera>());
}

TEST_F(CameraTest, PointAheadProjectsToTheScreenCentreWithItsDistance) {
    const Vector3 screen = camera->WorldToScreenPoint({0, 5, 10});
    EXPECT_NEAR(screen.x, 540.0f, 0.01f);
    EXPECT_NEAR(screen.y, 960.0f, 0.01f);
    EXPECT_NEAR(screen.z, 20.0f, 1e-3f);
}

TEST_F(CameraTest, RightAndUpInTheWorldAreRightAndUpOnScreen) {
    const Vector3 right = camera->WorldToScreenPoint({1, 5, 0});
    const Vector3 up = camera->WorldToScreenPoint({0, 6, 0});
    EXPECT_GT(right.x, 540.0f);
    EXPECT_GT(up.y, 960.0f);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
    for (const Vector3 world : {Vector3(2, 3, 4), Vector3(-3, 1, 20), Vector3(0.5f, 7, 1)}) {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        const Vector3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, world.x, 1e-2f);
        EXPECT_NEAR(back.y, world.y, 1e-2f);
        EXPECT_NEAR(back.z, world.z, 1e-2f);
        const engine::Ray ray = camera->ScreenPointToRay(Vector2(screen.x, screen.y));
        const Vector3 toPoint = glm::normalize(world - ray.origin);
        EXPECT_GT(glm::dot(toPoint, ray.direction), 0.9999f);
    }
}
