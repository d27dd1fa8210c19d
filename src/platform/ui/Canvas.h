#pragma once

// The interface toolkit: canvases, rectangles, canvas groups, images, labels, buttons, sliders,
// masks, layout, safe area and the event system. Headless: nothing here draws; a renderer walks
// CanvasTraversal and reads each graphic's data. The components, their content type names and their
// fields are listed in src/platform/ui/README.md.
//
// Coordinates are screen pixels with y up from the bottom (as engine::Input reports pointers);
// see RectTransform.h.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/InterfaceState.h"

namespace engine::ui {

class RectTransform;

// The root of an interface tree drawn over the screen. A root canvas covers the whole screen; its
// scale factor turns the authored reference resolution into pixels, so the same layout fits every
// screen. A canvas below another canvas draws with its parent unless it overrides the sorting order.
class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    RenderMode renderMode() const { return RenderMode::ScreenSpaceOverlay; }

    // Higher orders draw on top (and are hit first); equal orders keep the order canvases were enabled.
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { SetLayoutField(m_SortingOrder, order); }
    // A nested canvas with this set draws in its own place in the sorting order.
    bool overrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { SetLayoutField(m_OverrideSorting, value); }

    ScaleMode uiScaleMode() const { return m_ScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { SetLayoutField(m_ScaleMode, mode); }
    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { SetLayoutField(m_ReferenceResolution, resolution); }
    ScreenMatchMode screenMatchMode() const { return m_ScreenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { SetLayoutField(m_ScreenMatchMode, mode); }
    // 0 matches the width, 1 the height, in between a logarithmic blend.
    float matchWidthOrHeight() const;
    void SetMatchWidthOrHeight(float value) { SetLayoutField(m_MatchWidthOrHeight, value); }
    // The factor used in ConstantPixelSize mode.
    void SetConstantScaleFactor(float value) { SetLayoutField(m_ConstantScaleFactor, value); }

    // Pixels per canvas unit, from engine::Screen's current size (1 for a nested canvas's own use).
    float scaleFactor() const;
    // A root canvas's size in canvas units (screen / scale factor); a nested canvas's rect size.
    Vector2 CanvasSize() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    RectTransform& rectTransform() const;

    // Runs layout and brings every interface Transform up to date now (normally in each root
    // canvas's LateUpdate, in the frames after something in the interface changed).
    static void ForceUpdateCanvases();
    // Every enabled canvas, in enable order.
    static void GetEnabledCanvases(std::vector<Canvas*>& out);
    void UpdateCanvas();

    static FieldList ContentFields();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class RectTransform;
    // Places a root canvas's Transform at the screen centre, scaled by the scale factor.
    void ApplyRootTransform();
    InterfaceState& State() const;
    void Changed() const;

    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    ScaleMode m_ScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_ReferenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;
    float m_ConstantScaleFactor = 1.0f;

    mutable InterfaceState* m_State = nullptr;
    mutable std::uint64_t m_RootVersion = 0;
    mutable bool m_IsRoot = true;
    // The interface version this canvas last laid out at.
    std::uint64_t m_BuiltVersion = 0;
};

}  // namespace engine::ui
