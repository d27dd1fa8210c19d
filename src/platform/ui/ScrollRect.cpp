#include "platform/ui/ScrollRect.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Past the end the content moves less and less the further it is pulled, never beyond one viewport.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

// Speeds below this (canvas units per second) count as resting.
constexpr float kRestSpeed = 1.0f;

}  // namespace

void ScrollRect::Awake() {
    RectTransform::Require(gameObject());
}

void ScrollRect::OnDisable() {
    m_Dragging = false;
    m_Velocity = {0.0f, 0.0f};
    m_HasPrevious = false;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* view = m_Viewport.Get()) return view;
    return gameObject().GetComponent<RectTransform>();
}

bool ScrollRect::Measure(Extent& view, Extent& content) const {
    const RectTransform* viewRect = viewport();
    const RectTransform* contentRect = m_Content.Get();
    if (viewRect == nullptr || contentRect == nullptr) return false;
    const Rect r = viewRect->rect();
    view.min = {r.x, r.y};
    view.max = {r.xMax(), r.yMax()};
    const std::array<Vector3, 4> corners = contentRect->WorldCorners();
    Vector2 low;
    Vector2 high;
    if (!viewRect->ScreenPointToLocalPoint(Vector2(corners[0]), low) ||
        !viewRect->ScreenPointToLocalPoint(Vector2(corners[2]), high))
        return false;
    content.min = {std::fmin(low.x, high.x), std::fmin(low.y, high.y)};
    content.max = {std::fmax(low.x, high.x), std::fmax(low.y, high.y)};
    return true;
}

Vector2 ScrollRect::OffsetFor(const Extent& view, const Extent& content, Vector2 delta) const {
    Vector2 offset{0.0f, 0.0f};
    const Vector2 min = content.min + delta;
    const Vector2 max = content.max + delta;
    if (m_Horizontal) {
        // Content narrower than the view rests at its left edge; wider, it may not leave a gap.
        const bool narrower = max.x - min.x <= view.max.x - view.min.x;
        if (narrower || min.x > view.min.x) {
            offset.x = view.min.x - min.x;
        } else if (max.x < view.max.x) {
            offset.x = view.max.x - max.x;
        }
    }
    if (m_Vertical) {
        // Content shorter than the view rests at its top; taller, it may not leave a gap.
        const bool shorter = max.y - min.y <= view.max.y - view.min.y;
        if (shorter || max.y < view.max.y) {
            offset.y = view.max.y - max.y;
        } else if (min.y > view.min.y) {
            offset.y = view.min.y - min.y;
        }
    }
    return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
    Extent view;
    Extent content;
    if (!Measure(view, content)) return {0.0f, 1.0f};
    Vector2 result{0.0f, 1.0f};
    const Vector2 room = content.Size() - view.Size();
    if (room.x > 0.0f) result.x = (view.min.x - content.min.x) / room.x;
    if (room.y > 0.0f) result.y = (view.min.y - content.min.y) / room.y;
    return result;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    Extent view;
    Extent content;
    RectTransform* contentRect = m_Content.Get();
    if (contentRect == nullptr || !Measure(view, content)) return;
    const Vector2 room = content.Size() - view.Size();
    Vector2 position = contentRect->anchoredPosition();
    if (m_Horizontal && room.x > 0.0f)
        position.x += (view.min.x - Mathf::Clamp01(value.x) * room.x) - content.min.x;
    if (m_Vertical && room.y > 0.0f)
        position.y += (view.min.y - Mathf::Clamp01(value.y) * room.y) - content.min.y;
    StopMovement();
    MoveContent(position);
    NotifyIfMoved();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*eventData*/) {
    // A finger landing on a gliding list catches it.
    m_Velocity = {0.0f, 0.0f};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* view = viewport();
    RectTransform* contentRect = m_Content.Get();
    if (view == nullptr || contentRect == nullptr) return;
    if (!view->ScreenPointToLocalPoint(eventData.position, m_PointerStartLocal)) return;
    m_ContentStart = contentRect->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = viewport();
    RectTransform* contentRect = m_Content.Get();
    if (!m_Dragging || view == nullptr || contentRect == nullptr) return;
    Vector2 local;
    if (!view->ScreenPointToLocalPoint(eventData.position, local)) return;
    const Vector2 pointerDelta = local - m_PointerStartLocal;
    Vector2 position = m_ContentStart + pointerDelta;
    const Vector2 current = contentRect->anchoredPosition();
    if (!m_Horizontal) position.x = current.x;
    if (!m_Vertical) position.y = current.y;

    Extent viewExtent;
    Extent content;
    if (!Measure(viewExtent, content)) return;
    const Vector2 offset = OffsetFor(viewExtent, content, position - current);
    const Vector2 viewSize = viewExtent.Size();
    // Held at the end, then let out by the rubber band's share of the pull.
    position += offset;
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewSize.x);
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewSize.y);
    MoveContent(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*eventData*/) {
    m_Dragging = false;
}

void ScrollRect::MoveContent(Vector2 anchoredPosition) {
    RectTransform* contentRect = m_Content.Get();
    if (contentRect == nullptr) return;
    if (contentRect->anchoredPosition() != anchoredPosition)
        contentRect->SetAnchoredPosition(anchoredPosition);
}

void ScrollRect::LateUpdate() {
    RectTransform* contentRect = m_Content.Get();
    if (contentRect == nullptr) return;
    // Unscaled: the list scrolls the same while the game is paused.
    const float dt = Time::unscaledDeltaTime();
    Extent view;
    Extent content;
    if (!Measure(view, content)) return;
    Vector2 position = contentRect->anchoredPosition();
    if (!m_Dragging && dt > 0.0f) {
        const Vector2 offset = OffsetFor(view, content, {0.0f, 0.0f});
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // Spring back to the end it was pulled past.
                float speed = m_Velocity[axis];
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                                   m_Elasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::fabs(speed) < kRestSpeed) speed = 0.0f;
                m_Velocity[axis] = speed;
            } else if (m_Inertia) {
                m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(m_Velocity[axis]) < kRestSpeed) m_Velocity[axis] = 0.0f;
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0.0f;
            }
        }
        if (!m_Horizontal) m_Velocity.x = 0.0f;
        if (!m_Vertical) m_Velocity.y = 0.0f;
        if (!m_Horizontal) position.x = contentRect->anchoredPosition().x;
        if (!m_Vertical) position.y = contentRect->anchoredPosition().y;
        MoveContent(position);
    }
    if (m_Dragging && m_Inertia && dt > 0.0f && m_HasPrevious) {
        // The glide after letting go carries the finger's recent speed, smoothed over a few frames.
        const Vector2 speed = (position - m_PreviousPosition) / dt;
        m_Velocity += (speed - m_Velocity) * Mathf::Clamp01(dt * 10.0f);
    }
    m_PreviousPosition = contentRect->anchoredPosition();
    m_HasPrevious = true;
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    const Vector2 now = normalizedPosition();
    if (now == m_LastNotified) return;
    m_LastNotified = now;
    onValueChanged.Invoke(now);
}

FieldList ScrollRect::ContentFields() {
    return {MakeField<ScrollRect>("content", &ScrollRect::m_Content),
            MakeField<ScrollRect>("viewport", &ScrollRect::m_Viewport),
            MakeField<ScrollRect>("horizontal", &ScrollRect::m_Horizontal),
            MakeField<ScrollRect>("vertical", &ScrollRect::m_Vertical),
            MakeField<ScrollRect>("elasticity", &ScrollRect::m_Elasticity),
            MakeField<ScrollRect>("inertia", &ScrollRect::m_Inertia),
            MakeField<ScrollRect>("decelerationRate", &ScrollRect::m_DecelerationRate)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::ScrollRect, engine::ui::ScrollRect::ContentFields())
