#pragma once

#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"

namespace MOLVE::UIFramework {

// The usable screen rectangle (the screen inset by the width and height offsets, in pixels) and
// geometry on it: whether a screen point is inside, and where the line from the screen centre to a
// point outside crosses the rectangle's edge. The offsets belong to the current world.
class OutScreenMark {
public:
    static float WidthOffset();
    static float HeightOffset();
    static void SetWidthOffset(float value);
    static void SetHeightOffset(float value);

    static engine::Vector2 ScreenLeftBottom();
    static engine::Vector2 ScreenRightBottom();
    static engine::Vector2 ScreenLeftTop();
    static engine::Vector2 ScreenRightTop();
    static engine::Vector2 ScreenCenter();

    // The border counts as inside.
    static bool InScreen(const engine::Vector2& screenPosition);
    // A world position through the main camera: false with (0, 0, 0) when it is on the screen.
    static bool TryGetIntersectPoint(const engine::Vector3& position, engine::Vector3& point);
    // The left, right, top and bottom edges in that order; the first crossing found wins.
    static bool OnLinearAlgebra(const engine::Vector2& pos1, const engine::Vector2& pos2,
                                engine::Vector3& target);
    // Where the line through pos1 and pos2 meets the line through pos3 and pos4, when that point is
    // on the screen and on the segment pos1-pos2; parallel lines meet nowhere.
    static bool GetPoint(const engine::Vector2& pos1, const engine::Vector2& pos2,
                         const engine::Vector2& pos3, const engine::Vector2& pos4, engine::Vector3& target);
    static bool GetOnLine(const engine::Vector2& pos1, const engine::Vector2& pos2,
                          const engine::Vector2& pos3);
    // Turns lookAxis onto dir and keeps only the x and z of the resulting angles (degrees, 0 to 360).
    static void UILookAt(engine::Transform& ctrlObj, const engine::Vector3& dir,
                         const engine::Vector3& lookAxis);
};

}  // namespace MOLVE::UIFramework
