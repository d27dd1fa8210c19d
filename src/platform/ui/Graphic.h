#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace engine::ui {

class Canvas;
class RectTransform;

// Something an interface tree draws in its rectangle: an image or a label. Graphics are what
// pointer hits land on (when they are raycast targets); the buttons and other controls above them
// receive the events.
class Graphic : public Component {
public:
    const Color& color() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) {
        if (m_RaycastTarget == value) return;
        m_RaycastTarget = value;
        HitsChanged();
    }

    // The state tint a button or slider multiplies in; white when nothing tints this graphic.
    const Color& tint() const { return m_Tint; }
    void SetTint(const Color& tint) { m_Tint = tint; }

    // What to draw with: colour times tint, alpha also times the canvas groups above.
    Color EffectiveColor() const;
    // The same with the canvas-group alpha already known (the traversal carries it down).
    Color EffectiveColor(float groupAlpha) const;

    RectTransform& rectTransform() const;
    Canvas* canvas() const;

    // Whether a screen point lands on this graphic's shape (its rectangle).
    virtual bool Raycast(Vector2 screenPoint) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // For a change of what the graphic measures (its preferred size) or how it is hit.
    static void LayoutChanged();
    static void HitsChanged();

    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_RaycastTarget = true;

private:
    Color m_Tint{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_Registered = false;
};

}  // namespace engine::ui
