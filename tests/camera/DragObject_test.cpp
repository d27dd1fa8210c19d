/*
 * Checks the parts of dragging: the projection of the pointer onto a horizontal plane, the edge
 * point for an object off the screen, and the component that lifts, moves and settles a crate. The
 * projection takes the point under the pointer at the object's distance and slides it along the
 * camera's forward direction until it reaches the wanted height. The component's callbacks are
 * called directly here, while the pointer position comes from scripted input and needs a stepped
 * frame before it can be read.
 */
#include "camera/DragObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CameraTestSupport.h"
#include "camera/DragExtend.h"
#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"

using cameratest::ExpectNear;
using engine::Vector2;
using engine::Vector3;

namespace {

class DragMath : public cameratest::CameraWorld {
protected:
    void PointAt(const Vector2& screen) {
        input.Press(world.Frame() + 1, screen);
        world.Step();
    }
};

TEST_F(DragMath, ThePointerAtTheCentreMeetsThePlaneAlongTheViewDirection) {
    cameratest::MakeMainCamera(Vector3(0, 10, -10), Vector3(0, 0, 0));
    PointAt({540, 960});
    // (540, 960) is the middle of a 1080 by 1920 screen, so the point at the object's distance is
    // the object itself. Going back along the view (0, -1, 1) until y is 2 gives (0, 2, -2).
    ExpectNear(DragExtend::GetDragPosition(nullptr, Vector3(0, 0, 0), 2), Vector3(0, 2, -2));
    ExpectNear(DragExtend::GetDragPosition(nullptr, Vector3(0, 0, 0), 0), Vector3(0, 0, 0));
}

TEST_F(DragMath, AnyPointerLandsOnThePlaneStraightAlongTheViewFromThePointUnderIt) {
    engine::Camera* camera = cameratest::MakeMainCamera(Vector3(1, 9, -7), Vector3(0, 0, 2));
    struct Case {
        Vector2 pointer;
        Vector3 object;
        float height;
    };
    const Case cases[] = {
        {{100, 300}, {0, 0, 0}, 0}, {{900, 1700}, {3, 1, 5}, 1.5f}, {{540, 200}, {-2, 0, 1}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        PointAt(c.pointer);
        // The depth is the straight distance from camera to object, so it differs from case to
        // case.
        const float depth = glm::length(c.object - camera->transform().Position());
        const Vector3 under = camera->ScreenToWorldPoint(Vector3(c.pointer.x, c.pointer.y, depth));
        const Vector3 result = DragExtend::GetDragPosition(nullptr, c.object, c.height);
        EXPECT_NEAR(result.y, c.height, 1e-3f);
        // The cross product with the unit forward vector has the length of the gap between the
        // result and the view line, so zero means the point was moved along the view alone.
        const Vector3 side = glm::cross(result - under, camera->transform().Forward());
        EXPECT_NEAR(glm::length(side), 0, 1e-3f);
        // Releasing ends this case's press, so the next PointAt starts a new one.
        input.Release(world.Frame() + 1);
        world.Step();
    }
}

TEST_F(DragMath, ALevelCameraKeepsThePointUnderThePointer) {
    engine::Camera* camera = cameratest::MakeMainCamera(Vector3(0, 1, -10), Vector3(0, 1, 0));
    // The forward direction has no vertical part, so moving along it can never reach the height
    // 0.5. The result must then stay finite and be the point under the pointer, whatever height
    // was asked for.
    PointAt({700, 900});
    const Vector3 object(3, 1, 0);
    const Vector3 result = DragExtend::GetDragPosition(nullptr, object, 0.5f);
    EXPECT_TRUE(std::isfinite(result.x) && std::isfinite(result.y) && std::isfinite(result.z));
    const float depth = glm::length(object - camera->transform().Position());
    ExpectNear(result, camera->ScreenToWorldPoint(Vector3(700, 900, depth)));
}

TEST_F(DragMath, WithoutAMainCameraThePositionIsKept) {
    // The object's own y of 5 comes back too; it is not brought to the requested height of 0.
    ExpectNear(DragExtend::GetDragPosition(nullptr, Vector3(4, 5, 6), 0), Vector3(4, 5, 6));
}

TEST(DragMarker, EdgePointsOnTheInsetScreen) {
    engine::World world;
    engine::Screen::SetSize(1080, 1920);
    struct Case {
        Vector2 point;
        bool off;
        Vector2 edge;
    };
    // The off-screen points lie on a centre line of the screen, so the crossing can be read off:
    // with an inset of 50 the right edge is at 1080 - 50 = 1030 and the top one at 1920 - 50 =
    // 1870.
    const Case cases[] = {
        {{540, 960}, false, {0, 0}},
        {{50, 960}, false, {0, 0}},  // on the inset border counts as on the screen
        {{1030, 1870}, false, {0, 0}},
        {{40, 960}, true, {50, 960}},
        {{-10000, 960}, true, {50, 960}},  // far to the left: the left edge where the centre line crosses it
        {{2000, 960}, true, {1030, 960}},
        {{540, 5000}, true, {540, 1870}},
        {{540, -300}, true, {540, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        // The start value of -1 shows that the edge is written in both outcomes: it is reset to
        // zero when the point is on the screen.
        Vector2 edge{-1, -1};
        EXPECT_EQ(DragObject::TryGetEdgePoint(c.point, 50, edge), c.off);
        EXPECT_NEAR(edge.x, c.edge.x, 1e-2f);
        EXPECT_NEAR(edge.y, c.edge.y, 1e-2f);
    }
}

class Draggable : public cameratest::CameraWorld {
protected:
    Draggable() {
        camera = cameratest::MakeMainCamera(Vector3(0, 10, -10), Vector3(0, 0, 0));
        engine::GameObject* box = cameratest::MakeBox("Crate", Vector3(2, 0.5f, 3));
        crate = box->AddComponent<DragObject>();
        crate->yOffset = 1.5f;
    }

    engine::Camera* camera = nullptr;
    DragObject* crate = nullptr;
};

TEST_F(Draggable, LiftsWhileHeldAndSettlesBackOnRelease) {
    // The resting height is already stored before any frame has run.
    EXPECT_FLOAT_EQ(crate->y, 0.5f);
    crate->OnDragDown();
    world.StepFrames(9);  // mid-lift
    EXPECT_TRUE(crate->moveTween.IsActive());
    crate->OnDragUp();  // the lift stops where it is
    world.StepFrames(30);
    // The release came in the middle of the lift, yet the crate returns to the stored 0.5 rather
    // than to the height it had reached.
    EXPECT_NEAR(crate->transform().LocalPosition().y, 0.5f, 1e-4f);
    crate->OnDragDown();
    world.StepFrames(30);
    // The lift ends at the resting height plus yOffset: 0.5 + 1.5 = 2.
    EXPECT_NEAR(crate->transform().LocalPosition().y, 2.0f, 1e-4f);
    EXPECT_FALSE(crate->moveTween.IsActive());
}

TEST_F(Draggable, DragMovesOnTheGroundTowardsThePointerAtItsOwnHeight) {
    input.Press(world.Frame() + 1, {300, 1200});
    world.Step();
    const Vector3 before = crate->transform().Position();
    // Worked out before OnDrag, because the projection depends on where the object stands and
    // OnDrag moves it.
    const Vector3 p = DragExtend::GetDragPosition(crate, before, crate->yOffset);
    crate->OnDrag();
    const float t = std::clamp(10.0f / 60.0f, 0.0f, 1.0f);
    // One call covers 10 / 60, a sixth of the way, in x and z. The height is left alone, as the
    // lift controls it.
    ExpectNear(crate->transform().Position(), before + t * (Vector3(p.x, before.y, p.z) - before));
}

TEST_F(Draggable, TheMarkerHidesBelowTheScreenWhileTheObjectIsInSight) {
    engine::GameObject* marker = engine::GameObject::Create("Marker");
    auto* rect = marker->AddComponent<engine::ui::RectTransform>();
    // A place other than the hidden one, so the last check can hold only if OnDrag wrote the
    // position.
    rect->SetAnchoredPosition({10, 10});
    crate->image = rect;
    // The pointer is put right over the crate, so the drag does not carry it out of sight.
    input.Press(world.Frame() + 1, engine::Vector2(camera->WorldToScreenPoint(Vector3(2, 0.5f, 3))));
    world.Step();
    crate->OnDrag();
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{0, 2.0f * 1920}));
}

}  // namespace
