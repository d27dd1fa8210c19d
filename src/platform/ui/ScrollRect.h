#pragma once

#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace engine::ui {

class RectTransform;

// Scrolls its content rectangle inside a viewport (usually the object carrying the Mask) by dragging,
// as a phone does: the content follows the finger, keeps gliding after a fling and slows down, and
// past either end it stretches with resistance and springs back when let go. Buttons inside keep
// working: a press that moves past the event system's drag threshold becomes a scroll, not a click.
//
// Positions are normalised as a scroll bar reports them: 0 at the left for a horizontal list, 1 at
// the top for a vertical one; content no longer than the viewport reads 1 vertically, 0 across.
class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    // Called with the normalised position whenever the content moved.
    Delegate<Vector2> onValueChanged;

    RectTransform* content() const { return m_Content.Get(); }
    void SetContent(RectTransform* content) { m_Content = content; }
    // The viewport set, else this object's rectangle.
    RectTransform* viewport() const;
    bool horizontal() const { return m_Horizontal; }
    bool vertical() const { return m_Vertical; }
    void SetHorizontal(bool value) { m_Horizontal = value; }
    void SetVertical(bool value) { m_Vertical = value; }
    // Seconds the spring back takes, about.
    float elasticity() const { return m_Elasticity; }
    bool inertia() const { return m_Inertia; }
    // The share of the speed kept after one second of gliding.
    float decelerationRate() const { return m_DecelerationRate; }
    bool dragging() const { return m_Dragging; }
    // Canvas units per second.
    Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 value) { m_Velocity = value; }
    void StopMovement() { m_Velocity = {0.0f, 0.0f}; }

    Vector2 normalizedPosition() const;
    // Moves the content to a normalised position (clamped to [0, 1]) and stops it there.
    void SetNormalizedPosition(Vector2 value);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    static FieldList ContentFields();

protected:
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Extent {
        Vector2 min{0.0f, 0.0f};
        Vector2 max{0.0f, 0.0f};
        Vector2 Size() const { return max - min; }
    };
    // The viewport's and the content's rectangles, both in the viewport's local space.
    bool Measure(Extent& view, Extent& content) const;
    // How far the content, moved by `delta`, must go back to sit inside the viewport (zero inside).
    Vector2 OffsetFor(const Extent& view, const Extent& content, Vector2 delta) const;
    void MoveContent(Vector2 anchoredPosition);
    void NotifyIfMoved();

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = false;
    bool m_Vertical = true;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;

    bool m_Dragging = false;
    Vector2 m_PointerStartLocal{0.0f, 0.0f};
    Vector2 m_ContentStart{0.0f, 0.0f};
    Vector2 m_Velocity{0.0f, 0.0f};
    Vector2 m_PreviousPosition{0.0f, 0.0f};
    bool m_HasPrevious = false;
    Vector2 m_LastNotified{-1.0f, -1.0f};
};

}  // namespace engine::ui
