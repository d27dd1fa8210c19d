#pragma once

#include "platform/core/MathUtil.h"

namespace engine {

class Collider;

// A hit of a ray cast in the XY plane: `fraction` of the cast distance, `distance` from the origin.
struct RaycastHit2D {
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    float distance = 0;
    float fraction = 0;
    Collider* collider = nullptr;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
