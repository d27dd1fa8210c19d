/*
 * Checks how scripted touches, keys and buttons turn into the per-frame state that Input reports.
 * A test queues steps under absolute frame numbers, then advances the world; each Step moves on
 * one frame, the first being frame 1, and the static Input calls then describe that frame. Down
 * and up edges last for a single frame, so the tests read them after each Step or count them over
 * a run. The last test builds its own worlds to see that no input is carried from one to the next.
 */
#include "platform/input/Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using ::testing::ElementsAre;

class Inputs : public CoreTest {
protected:
    // Attached before the first Step, so the scripts can place steps from frame 1 on.
    Inputs() { world.SetInputSource(&input); }
    engine::ScriptedInput input;
};

// What Input should report after one Step. The delta covers that frame only, while the position
// stays at its last value when no touch is left.
struct PointerFrame {
    int touches;
    TouchPhase phase;  // of touch 0, when there is one
    bool down, held, up;
    Vector2 position;
    Vector2 delta;
};

TEST_F(Inputs, PressMoveReleaseGoThroughThePhasesWithPointerEdges) {
    input.Press(2, {100, 200});
    input.Move(4, {150, 210});
    input.Move(4, {160, 220});  // two moves in one frame add up
    input.Release(6);
    // Frame 4 holds the sum of both moves: from (100, 200) to (160, 220) is a delta of (60, 20),
    // with the first move's (150, 210) never seen. In frame 6 the ended touch still counts as a
    // touch but no longer as held, and it is gone in frame 7.
    const PointerFrame expected[] = {
        /* 1 */ {0, TouchPhase::Began, false, false, false, {0, 0}, {0, 0}},
        /* 2 */ {1, TouchPhase::Began, true, true, false, {100, 200}, {0, 0}},
        /* 3 */ {1, TouchPhase::Stationary, false, true, false, {100, 200}, {0, 0}},
        /* 4 */ {1, TouchPhase::Moved, false, true, false, {160, 220}, {60, 20}},
        /* 5 */ {1, TouchPhase::Stationary, false, true, false, {160, 220}, {0, 0}},
        /* 6 */ {1, TouchPhase::Ended, false, false, true, {160, 220}, {0, 0}},
        /* 7 */ {0, TouchPhase::Began, false, false, false, {160, 220}, {0, 0}},
    };
    for (int frame = 1; frame <= 7; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        world.Step();
        const PointerFrame& e = expected[frame - 1];
        // Stops the test on a wrong count, so GetTouch(0) is not asked for a touch that is absent.
        ASSERT_EQ(Input::touchCount(), e.touches);
        if (e.touches > 0) {
            EXPECT_EQ(Input::GetTouch(0).phase, e.phase);
            EXPECT_EQ(Input::GetTouch(0).position, e.position);
            EXPECT_EQ(Input::GetTouch(0).deltaPosition, e.delta);
        }
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.down);
        EXPECT_EQ(Input::GetMouseButton(0), e.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), e.up);
        EXPECT_EQ(Input::mousePosition(), e.position);
        EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "only the primary pointer";
    }
}

TEST_F(Inputs, TheFirstFingerIsThePrimaryPointer) {
    input.Press(1, {10, 10}, 0);
    input.Press(2, {50, 50}, 1);
    // Finger 0 leaves while finger 1 is still down, so the role of primary pointer has to pass on.
    input.Release(3, 0);
    world.StepFrames(2);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a second finger is not a new primary press";
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The ended touch of finger 0 is dropped one frame after its up edge. Finger 1 moves to index
    // 0 and now drives the mouse state, so an index does not identify a finger over time; fingerId
    // does.
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(50, 50));
}

TEST_F(Inputs, ATapIsOneDownEdgeAndOneUpEdge) {
    // The last argument is how many frames the finger stays down: pressed in frame 3, lifted in
    // frame 3 + 2 = 5.
    input.Tap(3, {5, 5}, 2);
    int downs = 0;
    int ups = 0;
    for (int frame = 1; frame <= 8; ++frame) {
        world.Step();
        downs += Input::GetMouseButtonDown(0) ? 1 : 0;
        ups += Input::GetMouseButtonUp(0) ? 1 : 0;
        EXPECT_EQ(Input::GetMouseButtonDown(0), frame == 3) << "frame " << frame;
        EXPECT_EQ(Input::GetMouseButtonUp(0), frame == 5) << "frame " << frame;
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(input.Idle(8));
}

TEST_F(Inputs, APressAndReleaseInOneFrameStillGivesADownEdge) {
    input.Press(2, {7, 7});
    // A touch has one phase per frame, so the release has to wait: Began in frame 2, the up edge
    // in frame 3, no touch in frame 4.
    input.Release(2);
    world.Step();
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Inputs, AMoveAfterTheReleaseDoesNotRaiseTheFingerAgain) {
    input.Press(1, {0, 0});
    input.Release(3);
    // Queued after the release for the same frame. If it overwrote the phase with Moved, the up
    // edge would be lost and the finger would stay down.
    input.Move(3, {40, 0});
    world.StepFrames(3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(Inputs, DetachingTheSourceLiftsItsFingers) {
    input.Press(1, {9, 9});
    world.Step();
    ASSERT_TRUE(Input::GetMouseButtonDown(0));
    // The script holds no release for this finger, so the lift has to come from detaching. Two
    // frames leave room for the frame in which an ended touch is still listed.
    world.SetInputSource(nullptr);
    world.StepFrames(2);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a press does not repeat every frame";
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(Inputs, AScriptClearedAfterPlayingTakesNewSteps) {
    input.Tap(1, {3, 3});
    input.KeyPress(1, KeyCode::G);
    world.StepFrames(3);
    // Clearing drops the script but does not turn back the frame count: three frames have passed,
    // so the new press for frame 5 shows on the second Step from here.
    input.Clear();
    EXPECT_TRUE(input.Idle(3));
    input.Press(5, {8, 8});
    EXPECT_FALSE(input.Idle(5));
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0) << "frame 4";
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(8, 8));
}

// The expected state of one key in one frame.
struct KeyFrame {
    bool down, held, up;
};

TEST_F(Inputs, KeysHaveDownAndUpEdgesAndAHeldState) {
    input.KeyDown(2, KeyCode::G);
    input.KeyUp(4, KeyCode::G);
    input.KeyPress(6, KeyCode::Space);
    // The key counts as held in the frame it goes down but not in the frame it comes up, the same
    // rule as for the pointer.
    const KeyFrame g[] = {{false, false, false}, {true, true, false},   {false, true, false},
                          {false, false, true},  {false, false, false}, {false, false, false}};
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        world.Step();
        EXPECT_EQ(Input::GetKeyDown(KeyCode::G), g[frame - 1].down);
        EXPECT_EQ(Input::GetKey(KeyCode::G), g[frame - 1].held);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::G), g[frame - 1].up);
        // Frame 6 is the Space press, so this covers keys beyond the one in the table.
        EXPECT_EQ(Input::anyKeyDown(), frame == 2 || frame == 6);
    }
    // Still frame 6, as the loop's last Step was. KeyPress brings the key up again in the next
    // frame.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(Inputs, AnyButtonListenersHearEveryPressInOrder) {
    std::vector<std::string> heard;
    const int first = Input::AddAnyButtonListener(
        [&](std::string_view control) { heard.push_back("1:" + std::string(control)); });
    // Sits between the two recording listeners, so a throw that broke off the round would keep the
    // third from hearing anything.
    Input::AddAnyButtonListener([](std::string_view) { throw std::runtime_error("listener broke"); });
    Input::AddAnyButtonListener(
        [&](std::string_view control) { heard.push_back("3:" + std::string(control)); });
    input.Button(2, "Fire");
    input.Button(2, "Jump");
    input.Button(4, "Fire");

    engine::LogCapture capture;
    world.StepFrames(2);
    // Each press goes to all listeners before the next press is handed out. The throwing one fails
    // once per press, which makes two logged errors.
    EXPECT_THAT(heard, ElementsAre("1:Fire", "3:Fire", "1:Jump", "3:Jump"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "listener broke"));

    Input::RemoveAnyButtonListener(first);
    heard.clear();
    // Reaches frame 4, where the second Fire is due. Only the third listener records it, as the
    // first has been removed.
    world.StepFrames(2);
    EXPECT_THAT(heard, ElementsAre("3:Fire"));
}

TEST_F(Inputs, AnyButtonListenerThatRemovesItselfLeavesTheNextOneHearingThePress) {
    std::vector<std::string> heard;
    // Captured by reference because the id is known only after AddAnyButtonListener returns; the
    // listener reads it later, when it is called.
    int once = 0;
    once = Input::AddAnyButtonListener([&](std::string_view control) {
        heard.push_back("once:" + std::string(control));
        // Changes the listener list while a press is being handed out. The next listener must not
        // be skipped for that press, and this one must not hear Jump.
        Input::RemoveAnyButtonListener(once);
    });
    Input::AddAnyButtonListener(
        [&](std::string_view control) { heard.push_back("steady:" + std::string(control)); });
    input.Button(2, "Fire");
    input.Button(3, "Jump");
    world.StepFrames(3);
    EXPECT_THAT(heard, ElementsAre("once:Fire", "steady:Fire", "steady:Jump"));
}

TEST_F(Inputs, ComponentsReadTheFramesInputInUpdate) {
    auto* reader = GameObject::Create("Reader")->AddComponent<Hook>();
    int pressesSeen = 0;
    reader->onUpdate = [&](Hook&) {
        // An edge lasts one frame and Update runs once per frame, so each tap adds exactly one.
        // This also needs the input to be taken in before Update runs.
        if (Input::GetMouseButtonDown(0)) ++pressesSeen;
    };
    input.Tap(2, {1, 1});
    input.Tap(5, {1, 1});
    world.StepFrames(8);
    EXPECT_EQ(pressesSeen, 2);
}

// Uses no fixture because it needs two worlds one after the other. The first ends with a finger
// and a key still down, the state that must not reach the second.
TEST(InputReset, ANewWorldStartsWithNoInput) {
    {
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        engine::ScriptedInput input;
        world.SetInputSource(&input);
        input.Press(1, {3, 3});
        input.KeyDown(1, KeyCode::A);
        world.Step();
        ASSERT_EQ(Input::touchCount(), 1);
        // The input is declared after the world and so destroyed before it; detaching keeps the
        // world from holding a pointer to a source that is gone.
        world.SetInputSource(nullptr);
    }
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace coretest
