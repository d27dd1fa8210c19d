#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

// One interface element under a screen point. Results come topmost first.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    // The sorting order of the canvas it draws in, and its place in the whole draw order (higher is
    // drawn later, on top).
    int sortingOrder = 0;
    int depth = 0;
    Vector2 screenPosition{0.0f, 0.0f};

    bool isValid() const { return gameObject.Get() != nullptr; }
};

}  // namespace engine::ui
