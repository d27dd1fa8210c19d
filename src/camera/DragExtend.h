#pragma once

#include "platform/core/MathUtil.h"

class IDrag;

// Where a dragged object goes under the pointer.
class DragExtend {
public:
    // The pointer carried to the horizontal plane y = height: the point under the pointer at the
    // object's distance from the main camera, moved along the view direction onto the plane.
    // A camera looking level never meets the plane; the point under the pointer is kept then.
    // Without a main camera, worldPosition. `drag` is not used.
    static engine::Vector3 GetDragPosition(const IDrag* drag, const engine::Vector3& worldPosition,
                                           float height);
};
