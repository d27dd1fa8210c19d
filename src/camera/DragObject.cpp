/*
 * Moves a held object and marks where it is when off the screen. Awake records the resting height;
 * OnDragDown and OnDragUp start the lift and drop tweens, while OnDrag follows the pointer in x
 * and z and then places the marker. Both tweens share moveTween, and the old one is killed before
 * a new one starts, so two never drive the height at once.
 */
#include "camera/DragObject.h"

#include <algorithm>
#include <cmath>

#include "camera/DragExtend.h"
#include "framework/utils/CameraExtend.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"

namespace {

// The crossing of the lines a-b and c-d when it lies on the screen and on the segment a-b.
bool CrossOnSegment(const engine::Vector2& a, const engine::Vector2& b, const engine::Vector2& c,
                    const engine::Vector2& d, engine::Vector2& out) {
    const engine::Vector2 r = b - a;
    const engine::Vector2 s = d - c;
    // Near zero means the lines are parallel or a and b coincide; there is then no single crossing
    // and the division below would blow up.
    const float denom = r.x * s.y - r.y * s.x;
    if (std::fabs(denom) < 1e-6f) return false;
    // Position along a-b, 0 at a and 1 at b. Nothing limits the crossing to between c and d, so
    // one past their ends still counts while it is on the screen.
    const float t = ((c.x - a.x) * s.y - (c.y - a.y) * s.x) / denom;
    const engine::Vector2 p = a + r * t;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (p.x < 0 || p.y < 0 || p.x > w || p.y > h) return false;
    if (t < 0 || t > 1) return false;
    out = p;
    return true;
}

}  // namespace

bool DragObject::TryGetEdgePoint(const engine::Vector2& screenPoint, float margin,
                                 engine::Vector2& edgePoint) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const engine::Vector2 lb{margin, margin};
    const engine::Vector2 rb{w - margin, margin};
    const engine::Vector2 lt{margin, h - margin};
    const engine::Vector2 rt{w - margin, h - margin};
    // CrossOnSegment writes only on success, so a false result leaves (0, 0) here.
    edgePoint = {0, 0};
    if (screenPoint.x >= lb.x && screenPoint.x <= rt.x && screenPoint.y >= lb.y && screenPoint.y <= rt.y)
        return false;
    // On a 1000 x 2000 screen with margin 50, the point (1500, 1000) meets the left line at t =
    // -0.45, behind the centre, which is refused. The right line is met at t = 0.45 and gives
    // (950, 1000).
    const engine::Vector2 centre{w / 2, h / 2};
    // Left, right, top, bottom: a corner crossing goes to the side edge.
    return CrossOnSegment(centre, screenPoint, lb, lt, edgePoint) ||
           CrossOnSegment(centre, screenPoint, rb, rt, edgePoint) ||
           CrossOnSegment(centre, screenPoint, lt, rt, edgePoint) ||
           CrossOnSegment(centre, screenPoint, lb, rb, edgePoint);
}

void DragObject::Awake() {
    y = transform().Position().y;
}

void DragObject::OnDestroy() {
    // The tween drives this object's transform, so it must not outlive it.
    moveTween.Kill();
}

void DragObject::OnDragDown() {
    moveTween.Kill();
    moveTween =
        engine::Tween::LocalMoveY(transform(), y + yOffset, kLiftDuration).SetEase(engine::Ease::InBack);
}

void DragObject::OnDragUp() {
    moveTween.Kill();
    moveTween = engine::Tween::LocalMoveY(transform(), y, kLiftDuration).SetEase(engine::Ease::OutBack);
}

void DragObject::OnDrag() {
    engine::Transform& self = transform();
    const engine::Vector3 position = self.Position();
    const engine::Vector3 p = DragExtend::GetDragPosition(this, position, yOffset);
    const float t = std::clamp(kFollowRate * engine::Time::deltaTime(), 0.0f, 1.0f);
    // The current y is kept, so following the pointer doesn't disturb the height that the lift
    // tween is driving.
    self.SetPosition(position + t * (engine::Vector3(p.x, position.y, p.z) - position));
    PlaceMarker();
}

void DragObject::PlaceMarker() {
    engine::ui::RectTransform* marker = image.Get();
    if (marker == nullptr) return;
    const engine::Camera* camera = CameraExtend::MainCamera();
    if (camera == nullptr) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(transform().Position());
    engine::Vector2 edge;
    if (!TryGetEdgePoint(engine::Vector2(screen.x, screen.y), kMarkerMargin, edge)) {
        // No edge point means no marker is needed: it is moved two screen heights from its anchor
        // instead of being disabled.
        marker->SetAnchoredPosition({0, 2 * static_cast<float>(engine::Screen::height())});
        return;
    }
    // An anchored position is relative to the parent, so the screen point is converted within the
    // parent's rectangle when there is one.
    const engine::ui::RectTransform* parent = marker->parentRect();
    marker->SetAnchoredPosition(parent != nullptr ? Extend::ScreenToUI(edge, *parent)
                                                  : Extend::ScreenToUI(edge));
}

CROWDBUS_REGISTER_COMPONENT(DragObject, CROWDBUS_FIELD(DragObject, yOffset),
                            CROWDBUS_FIELD(DragObject, image))
