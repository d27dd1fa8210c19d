/*
 * Gives the camera tests a common world with a scripted pointer, builders for the main camera and
 * for boxes with colliders, and components that record the calls they receive. A test derives its
 * fixture from CameraWorld, builds its scene in the constructor, queues input for a coming frame
 * and steps the world. It then reads the click counters or the shared journal.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/IClick.h"
#include "camera/IDrag.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"

namespace cameratest {

// Compares axis by axis, so a failure tells which coordinate is off; a failed check does not stop
// the test.
inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A main camera at `position` looking at `lookAt`.
inline engine::Camera* MakeMainCamera(const engine::Vector3& position, const engine::Vector3& lookAt) {
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetPosition(position);
    // LookAt turns the object from where it stands, so the position has to be set first.
    object->transform().LookAt(lookAt);
    return object->AddComponent<engine::Camera>();
}

inline engine::GameObject* MakeBox(const std::string& name, const engine::Vector3& position,
                                   float size = 0.5f) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition(position);
    object->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(size));
    return object;
}

// Writes the calls it receives into a shared journal, named after its object.
class Recorder {
public:
    // The function-local static gives the whole test program one journal, so entries outlive the
    // test that wrote them until someone clears it.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
};

class CountingClick : public engine::Component, public IClick {
public:
    // Counted per component, so a test can tell which object was clicked and how often.
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

class RecordingDrag : public engine::Component, public IDrag {
public:
    void OnDragDown() override { Recorder::Journal().push_back(gameObject().Name() + ".down"); }
    void OnDragUp() override { Recorder::Journal().push_back(gameObject().Name() + ".up"); }
    void OnDrag() override { Recorder::Journal().push_back(gameObject().Name() + ".drag"); }
};

// A headless world with a scripted pointer.
class CameraWorld : public ::testing::Test {
protected:
    CameraWorld() {
        world.SetInputSource(&input);
        // GoogleTest builds a new fixture for each test, so clearing here keeps one test's calls
        // out of the next.
        Recorder::Journal().clear();
    }

    // The screen point of `world` through the main camera.
    static engine::Vector2 ScreenOf(const engine::Camera& camera, const engine::Vector3& at) {
        const engine::Vector3 screen = camera.WorldToScreenPoint(at);
        // The depth in z is dropped, as a pointer has a position on the screen only.
        return {screen.x, screen.y};
    }

    engine::World world;
    engine::ScriptedInput input;
};

}  // namespace cameratest
