/*
 * Drives the drag behaviour on the main camera through press, hold and release, and compares the
 * calls that two draggable boxes write to the shared journal. Pointer events reach it in two ways:
 * scripted input played by stepping the world, and direct calls to HandlePointer for a press and a
 * release that fall in one step. Comparing whole journals fixes the order of the calls as well as
 * their number.
 */
#include "camera/CameraDragBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraTestSupport.h"

using cameratest::Recorder;
using cameratest::RecordingDrag;
using engine::Vector3;
using Journal = std::vector<std::string>;

namespace {

class Drag : public cameratest::CameraWorld {
protected:
    Drag() {
        camera = cameratest::MakeMainCamera(Vector3(0, 12, -6), Vector3(0, 0, 0));
        drag = camera->gameObject().AddComponent<CameraDragBehaviour>();
        a = cameratest::MakeBox("A", Vector3(-2, 0, 0))->AddComponent<RecordingDrag>();
        b = cameratest::MakeBox("B", Vector3(2, 0, 0))->AddComponent<RecordingDrag>();
        cameratest::MakeBox("Sign", Vector3(0, 0, 3));
    }

    engine::Vector2 Over(const Vector3& where) const { return ScreenOf(*camera, where); }

    // Puts the held pointer over `where` without a press, outside any frame.
    void HoldPointerOver(const Vector3& where) {
        // The button may still be down from the caller's press, so this step can write a drag of
        // its own. Clearing the journal afterwards leaves just what the caller's next steps cause.
        input.Move(world.Frame() + 1, Over(where));
        world.Step();
        Recorder::Journal().clear();
    }

    engine::Camera* camera = nullptr;
    CameraDragBehaviour* drag = nullptr;
    RecordingDrag* a = nullptr;
    RecordingDrag* b = nullptr;
};

TEST_F(Drag, PressDragsEveryStepUntilTheRelease) {
    input.Press(world.Frame() + 1, Over(Vector3(-2, 0, 0)));
    world.Step();
    EXPECT_EQ(drag->CurrentDrag(), a);
    world.StepFrames(2);
    input.Release(world.Frame() + 1);
    world.StepFrames(2);
    // The press frame gives the down and a first drag, the two held frames one drag each, and the
    // release frame the up without a drag: 1 + 2 = 3 drags.
    EXPECT_EQ(Recorder::Journal(), (Journal{"A.down", "A.drag", "A.drag", "A.drag", "A.up"}));
    EXPECT_EQ(drag->CurrentDrag(), nullptr);
}

TEST_F(Drag, APressOnNothingDraggableHoldsNothing) {
    for (const Vector3& where : {Vector3(0, 0, 3), Vector3(-5, 0, 9)}) {
        input.Tap(world.Frame() + 1, Over(where));
        world.StepFrames(3);
        EXPECT_EQ(drag->CurrentDrag(), nullptr);
    }
    EXPECT_TRUE(Recorder::Journal().empty());
}

TEST_F(Drag, APressOnANonDraggableDropsTheHeldObjectWithoutItsDragUp) {
    input.Press(world.Frame() + 1, Over(Vector3(-2, 0, 0)));
    world.Step();
    HoldPointerOver(Vector3(0, 0, 3));
    // A new press while A is still held: the hold ends silently, and the later frames and release
    // must not reach A either.
    drag->HandlePointer(/*released=*/false, /*pressed=*/true);
    EXPECT_EQ(drag->CurrentDrag(), nullptr);
    world.StepFrames(2);
    input.Release(world.Frame() + 1);
    world.StepFrames(2);
    // The streamed message is evaluated just when the check fails, so front() is not called on an
    // empty journal.
    EXPECT_TRUE(Recorder::Journal().empty()) << Recorder::Journal().front();
}

TEST_F(Drag, AReleaseAndAPressInOneStepDropFirstThenPickUpAndDrag) {
    input.Press(world.Frame() + 1, Over(Vector3(-2, 0, 0)));
    world.Step();
    HoldPointerOver(Vector3(2, 0, 0));
    // The release has to be handled before the press; in the other order the newly picked object
    // would be let go at once.
    drag->HandlePointer(/*released=*/true, /*pressed=*/true);
    EXPECT_EQ(Recorder::Journal(), (Journal{"A.up", "B.down", "B.drag"}));
    EXPECT_EQ(drag->CurrentDrag(), b);
}

TEST_F(Drag, AReleaseAndAPressInOneStepWithNothingHeldPicksUpAndDrags) {
    input.Press(world.Frame() + 1, Over(Vector3(0, 0, 3)));
    world.Step();
    HoldPointerOver(Vector3(-2, 0, 0));
    // The press on the sign left nothing held, so the release half writes no up.
    drag->HandlePointer(/*released=*/true, /*pressed=*/true);
    EXPECT_EQ(Recorder::Journal(), (Journal{"A.down", "A.drag"}));
}

TEST_F(Drag, AHeldObjectThatIsDestroyedIsHeldNoMore) {
    input.Press(world.Frame() + 1, Over(Vector3(-2, 0, 0)));
    world.Step();
    engine::Destroy(&a->gameObject());
    // No frame has run since Destroy, so CurrentDrag has to notice the loss by itself. The pointer
    // `a` must not be used from here on.
    EXPECT_EQ(drag->CurrentDrag(), nullptr);
    world.StepFrames(2);
    input.Release(world.Frame() + 1);
    world.StepFrames(2);
    EXPECT_EQ(Recorder::Journal(), (Journal{"A.down", "A.drag"}));
}

}  // namespace
