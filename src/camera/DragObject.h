#pragma once

#include "camera/IDrag.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace engine::ui {
class RectTransform;
}

// A draggable object: it lifts by `yOffset` while held, follows the pointer over the ground, and
// shows `image` at the screen edge while it is off the screen.
class DragObject : public engine::Component, public IDrag {
public:
    static constexpr float kLiftDuration = 0.3f;
    static constexpr float kFollowRate = 10.0f;
    // How far inside the screen edges the off-screen marker stays, in pixels.
    static constexpr float kMarkerMargin = 50.0f;

    float y = 0;
    float yOffset = 1;
    engine::Tween moveTween;
    engine::Ref<engine::ui::RectTransform> image;

    void OnDragDown() override;
    void OnDragUp() override;
    void OnDrag() override;

    // Where the line from the screen centre to an off-screen point crosses the screen rectangle
    // inset by `margin`; false for a point inside that rectangle.
    static bool TryGetEdgePoint(const engine::Vector2& screenPoint, float margin, engine::Vector2& edgePoint);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PlaceMarker();
};
