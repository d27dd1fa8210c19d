#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view of the scene. It looks along its transform's forward (+Z); screen points are pixels with
// y from the bottom and z the distance in front of the camera.
class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;
    float depth = 0;  // cameras draw in rising depth order
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1;
    bool overlay = false;  // drawn over the base camera without clearing colour

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();

    float aspect() const;
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Ray ScreenPointToRay(const Vector2& screen) const;
};

}  // namespace engine
