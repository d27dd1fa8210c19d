#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/TextAnchor.h"

namespace engine::ui {

class RectTransform;

// Lays its active children out in a row, left to right in child order, inside its padding. With
// child control a child is sized from its layout sizes (a label's text...); without it the child's
// own size is kept. Force expand hands spare width (or the full height) to the children. Its
// preferred size is the row's, so a ContentSizeFitter on the same object wraps the row.
class HorizontalLayoutGroup final : public Component, public ILayoutElement, public ILayoutController {
public:
    const RectOffset& padding() const { return m_Padding; }
    void SetPadding(const RectOffset& padding) { SetLayoutField(m_Padding, padding); }
    float spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { SetLayoutField(m_Spacing, spacing); }
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor alignment) { SetLayoutField(m_ChildAlignment, alignment); }
    bool childControlWidth() const { return m_ChildControlWidth; }
    void SetChildControlWidth(bool value) { SetLayoutField(m_ChildControlWidth, value); }
    bool childControlHeight() const { return m_ChildControlHeight; }
    void SetChildControlHeight(bool value) { SetLayoutField(m_ChildControlHeight, value); }
    bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void SetChildForceExpandWidth(bool value) { SetLayoutField(m_ChildForceExpandWidth, value); }
    bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void SetChildForceExpandHeight(bool value) { SetLayoutField(m_ChildForceExpandHeight, value); }

    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
    float minWidth() const override { return m_TotalMin[0]; }
    float preferredWidth() const override { return m_TotalPreferred[0]; }
    float flexibleWidth() const override { return m_TotalFlexible[0]; }
    float minHeight() const override { return m_TotalMin[1]; }
    float preferredHeight() const override { return m_TotalPreferred[1]; }
    float flexibleHeight() const override { return m_TotalFlexible[1]; }

    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

    static FieldList ContentFields();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ChildSizes {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
    };

    template <typename Fn>
    void ForEachChild(Fn&& fn) const;
    ChildSizes GetChildSizes(const RectTransform& child, int axis) const;
    bool ControlsSize(int axis) const { return axis == 0 ? m_ChildControlWidth : m_ChildControlHeight; }
    bool ForcesExpand(int axis) const {
        return axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    }
    float PaddingOn(int axis) const;
    float StartPadding(int axis) const;
    // 0 at the start (left, or top), 1 at the end.
    float AlignmentOnAxis(int axis) const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;

    RectOffset m_Padding;
    float m_Spacing = 0.0f;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

    float m_TotalMin[2] = {0.0f, 0.0f};
    float m_TotalPreferred[2] = {0.0f, 0.0f};
    float m_TotalFlexible[2] = {0.0f, 0.0f};
};

}  // namespace engine::ui
