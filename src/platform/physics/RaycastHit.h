#pragma once

#include "platform/core/MathUtil.h"

namespace engine {

class Collider;

// What a ray cast found. `collider` is valid for the call that returned it; keep a Ref to hold on.
struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
};

}  // namespace engine
