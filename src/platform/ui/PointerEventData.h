#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/ui/RaycastResult.h"

namespace engine::ui {

// The primary pointer as the event system tracks it, handed to every pointer handler.
// Positions are screen pixels, y up from the bottom.
class PointerEventData {
public:
    int pointerId = 0;
    Vector2 position{0.0f, 0.0f};
    // Movement since the last frame.
    Vector2 delta{0.0f, 0.0f};
    Vector2 pressPosition{0.0f, 0.0f};
    // The topmost element under the pointer now, and where the press landed.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The element the pointer is over (entered), the one that took the press (gets up and click),
    // the element actually hit by the press, and the one being dragged.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    // False once a drag has taken over the press: releasing then clicks nothing.
    bool eligibleForClick = false;
    bool dragging = false;
    // Whether a drag waits for the pointer to move the drag threshold (a slider starts at once).
    bool useDragThreshold = true;

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

}  // namespace engine::ui
