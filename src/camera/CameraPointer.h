#pragma once

#include "platform/physics/RaycastHit.h"

// The pointer as the main camera sees it: the ray the camera behaviours pick objects with.
class CameraPointer {
public:
    // Casts from the main camera through the pointer's screen position, with no distance limit.
    // False when nothing is hit or there is no main camera.
    static bool Raycast(engine::RaycastHit& hit);
};
