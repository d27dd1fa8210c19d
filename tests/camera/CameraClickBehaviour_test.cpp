/*
 * Checks that a press on one clickable also clicks the clickables around it, once each, and that a
 * press elsewhere clicks nothing. A scripted pointer presses at the screen point of a world
 * position, the world steps its frames, and the counters on four boxes show who was reached.
 */
#include "camera/CameraClickBehaviour.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "CameraTestSupport.h"

using cameratest::CountingClick;
using engine::Vector3;

namespace {

class Click : public cameratest::CameraWorld {
protected:
    Click() {
        camera = cameratest::MakeMainCamera(Vector3(0, 12, -6), Vector3(0, 0, 0));
        camera->gameObject().AddComponent<CameraClickBehaviour>()->radius = 2;
        // The first three stand within 1.6 of each other, inside the radius of 2. The last is at
        // least 5.2 away from them, so a count there would mean the radius was ignored.
        const std::array<Vector3, 4> places{Vector3(-0.8f, 0, 0), Vector3(0, 0, 0), Vector3(0.8f, 0, 0),
                                            Vector3(6, 0, 0)};
        for (std::size_t i = 0; i < places.size(); ++i) {
            engine::GameObject* box = cameratest::MakeBox("Crowd" + std::to_string(i), places[i]);
            clickables[i] = box->AddComponent<CountingClick>();
        }
        // Near the crowd but not clickable, and in front of nothing else.
        cameratest::MakeBox("Sign", Vector3(0, 0, 3));
    }

    void TapAt(const Vector3& where) {
        // The tap is scheduled for the coming frame and has to be queued before the frames that
        // play it are stepped.
        input.Tap(world.Frame() + 1, ScreenOf(*camera, where));
        world.StepFrames(3);
    }

    std::array<int, 4> Clicks() const {
        return {clickables[0]->clicks, clickables[1]->clicks, clickables[2]->clicks, clickables[3]->clicks};
    }

    engine::Camera* camera = nullptr;
    std::array<CountingClick*, 4> clickables{};
};

TEST_F(Click, TappingOneOfThreeNeighboursClicksEachOfThemOnce) {
    TapAt(Vector3(-0.8f, 0, 0));
    EXPECT_EQ(Clicks(), (std::array<int, 4>{1, 1, 1, 0}));
}

TEST_F(Click, OnlyTheFrameOfThePressClicks) {
    input.Press(world.Frame() + 1, ScreenOf(*camera, Vector3(0, 0, 0)));
    // A click for every held frame would show up here as counts of 5.
    world.StepFrames(5);  // held
    EXPECT_EQ(Clicks(), (std::array<int, 4>{1, 1, 1, 0}));
    input.Release(world.Frame() + 1);
    world.StepFrames(2);
    EXPECT_EQ(Clicks(), (std::array<int, 4>{1, 1, 1, 0}));
}

TEST_F(Click, TapsThatHitNoClickableClickNothing) {
    const std::array<Vector3, 2> misses{Vector3(0, 0, 3) /* the sign */, Vector3(-6, 0, 8) /* bare ground */};
    for (const Vector3& where : misses) {
        SCOPED_TRACE(where.x);
        TapAt(where);
        EXPECT_EQ(Clicks(), (std::array<int, 4>{0, 0, 0, 0}));
    }
}

TEST_F(Click, AClickableWithTwoVolumesIsClickedOnce) {
    // A second collider on Crowd1 lets a search by volume find the same object twice; counting
    // volumes instead of objects would give {1, 2, 1, 0}.
    clickables[1]->gameObject().AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.3f));
    TapAt(Vector3(0.8f, 0, 0));
    EXPECT_EQ(Clicks(), (std::array<int, 4>{1, 1, 1, 0}));
}

}  // namespace
