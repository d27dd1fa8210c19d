#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/CanvasTraversal.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace engine::ui {

// Turns engine::Input's primary pointer into interface events, once per frame in its Update, and
// keeps the selected element.
//
// Hits: an element is under a screen point when its graphic is a raycast target whose rectangle
// holds the point, inside every mask above it, with no canvas group above it that stops blocking.
// The topmost element (last drawn: higher canvas sorting order, later sibling) takes the event, and
// the event goes to the first object from there upwards with a handler for it. A hidden panel that
// still blocks (alpha 0, blocksRaycasts on) therefore swallows presses meant for what is below.
//
// A press selects the pressed control if it is interactable and deselects anything else; a release
// over the same element that took the press clicks it; a release elsewhere, a cancelled touch, or a
// drag that another element took over clicks nothing. Positions are screen pixels, y up.
class EventSystem final : public Component {
public:
    // The first enabled event system, or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return m_Selected.Get(); }
    // Null deselects. Ignored (with an error line) when called from inside another selection change.
    void SetSelectedGameObject(GameObject* selected);

    // How far (pixels) a press must move before a drag starts.
    int pixelDragThreshold() const { return m_DragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_DragThreshold = pixels; }

    // Every element under a screen point, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // Whether the primary pointer is down (or lifted this frame) over an interface element.
    bool IsPointerOverGameObject();
    // The pointer's state as the last frame left it.
    const PointerEventData& pointer() const { return m_Pointer; }

    static FieldList ContentFields();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessPress(GameObject* over);
    void ProcessDrag();
    void ProcessRelease(GameObject* over, bool cancelled);
    void HandlePointerExitAndEnter(GameObject* target);
    void ClearPointer();
    RaycastResult RaycastTop(Vector2 screenPoint);

    Ref<GameObject> m_Selected;
    bool m_Selecting = false;
    int m_DragThreshold = 10;
    PointerEventData m_Pointer;
    bool m_Pressing = false;
    CanvasTraversal m_Traversal;
    std::vector<RaycastResult> m_Hits;
    // Where and at which interface version the held pointer was last hit-tested: while neither
    // moves, what is under it cannot have changed.
    Vector2 m_HitPosition{0.0f, 0.0f};
    std::uint64_t m_HitVersion = 0;
};

}  // namespace engine::ui
