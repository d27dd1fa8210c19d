#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Screen.h"
#include "platform/core/TypeRegistry.h"

namespace engine::ui {

class Canvas;
class Graphic;
class InterfaceState;

// The rectangle of an interface element: where it sits and how big it is, relative to its parent's
// rectangle (or, for a root canvas, to the screen).
//
// Coordinates. Everything is in the screen's convention: pixels with x to the right and y UP from
// the bottom of the screen, the same as engine::Input's pointer positions. A root canvas sits at the
// screen centre scaled by its scale factor, so the world space of an interface tree is screen
// pixels: GetWorldCorners(), and the engine::Transform's Position() of any element, are pixels.
// Local values (anchoredPosition, sizeDelta, rect()) are canvas units (pixels / scale factor).
//
// Source of truth. The RectTransform owns the element's layout; it writes the pivot's place into the
// object's engine::Transform local position (x and y; z is left alone) whenever it is laid out or
// queried. The Transform's local scale and rotation are applied around the pivot. A move made through
// the Transform after the element was first laid out (SetPosition, a tween of the local position,
// SetParent keeping the world pose) is folded back into anchoredPosition at the next query, so both
// ways of moving an element agree.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin() const { return m_AnchorMin; }
    Vector2 anchorMax() const { return m_AnchorMax; }
    Vector2 pivot() const { return m_Pivot; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return m_SizeDelta; }
    // anchoredPosition with the Transform's local z.
    Vector3 anchoredPosition3D() const;
    // The lower-left and upper-right corners relative to their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetPivot(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetAnchoredPosition3D(const Vector3& value);
    void SetSizeDelta(Vector2 value);
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Makes the rectangle `size` long on `axis`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge and places the rectangle `inset` in from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in its own local space: x and y are its lower-left corner relative to the pivot.
    Rect rect() const;
    // The parent rectangle's size (a root canvas's: the screen in canvas units; no parent: zero).
    Vector2 ParentSize() const;
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> WorldCorners() const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Corners in local space, same order.
    std::array<Vector3, 4> LocalCorners() const;
    // Axis-aligned bounds of the world corners (what a scissor or a mask clips to).
    Rect ScreenRect() const;
    // Whether a screen point lies inside the (possibly scaled or rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // The local point (relative to the pivot) under a screen point; false for a degenerate rectangle.
    bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;
    // The pivot in screen pixels.
    Vector2 ScreenPivot() const;

    RectTransform* parentRect() const;
    // The nearest canvas on this object or above it, or null.
    Canvas* canvas() const;

    // Brings the Transform of this element (and of its parent elements first) up to date.
    void SyncTransform() const;
    // This element and every element below it, parents first.
    void SyncSubtree() const;

    // The object's RectTransform, added if it has none (interface components added in code).
    static RectTransform& Require(GameObject& object);

    static FieldList ContentFields();

    // The graphic drawn for this element: the first enabled one on the object, or null.
    Graphic* DrawnGraphic() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPlaceInHierarchyChanged() override;

private:
    friend class Canvas;
    friend class CanvasTraversal;
    friend class Graphic;

    InterfaceState& State() const;
    // Rectangle, root canvas and parent, worked out again once the layout version moved on.
    void Refresh() const;
    Rect ComputeRect() const;
    void LayoutChanged() const;
    void Moved() const;

    // The pivot's place in the parent's local space.
    Vector2 LocalPivotPosition() const;
    // Like LocalPivotPosition without anchoredPosition.
    Vector2 AnchorReference() const;
    // Assumes the parent is up to date.
    void SyncSelf() const;
    // Takes a move made through the Transform into anchoredPosition.
    void AdoptTransformMove() const;
    void AfterPositionChange() const;
    void AfterShapeChange() const;
    Canvas* RootCanvasOnSelf() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    // Mutable: a move made through the Transform is folded in when the element is next queried.
    mutable Vector2 m_AnchoredPosition{0.0f, 0.0f};
    Vector2 m_SizeDelta{100.0f, 100.0f};
    mutable Vector2 m_WrittenLocal{0.0f, 0.0f};
    mutable bool m_Synced = false;

    mutable InterfaceState* m_State = nullptr;
    mutable std::uint64_t m_CachedVersion = 0;
    mutable Rect m_Rect{0.0f, 0.0f, 0.0f, 0.0f};
    mutable Canvas* m_RootCanvasOnSelf = nullptr;
    mutable RectTransform* m_ParentRect = nullptr;
    // Graphics on this object register here, so that walks over the tree need no cast.
    Graphic* m_FirstGraphic = nullptr;
    int m_GraphicCount = 0;
};

}  // namespace engine::ui
