#include "platform/ui/HorizontalLayoutGroup.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

const FieldList& RectOffset::SerializedFields() {
    static const FieldList fields{
        MakeField<RectOffset>("left", &RectOffset::left), MakeField<RectOffset>("right", &RectOffset::right),
        MakeField<RectOffset>("top", &RectOffset::top), MakeField<RectOffset>("bottom", &RectOffset::bottom)};
    return fields;
}

template <typename Fn>
void HorizontalLayoutGroup::ForEachChild(Fn&& fn) const {
    const auto& children = gameObject().Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject& child = *children[i];
        if (!child.IsAlive() || !child.ActiveSelf()) continue;
        if (RectTransform* rect = child.GetComponent<RectTransform>()) fn(*rect);
    }
}

HorizontalLayoutGroup::ChildSizes HorizontalLayoutGroup::GetChildSizes(const RectTransform& child,
                                                                       int axis) const {
    ChildSizes sizes;
    if (ControlsSize(axis)) {
        sizes.min = LayoutUtility::GetMinSize(child, axis);
        sizes.preferred = LayoutUtility::GetPreferredSize(child, axis);
        sizes.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        sizes.min = child.sizeDelta()[axis];
        sizes.preferred = sizes.min;
    }
    if (ForcesExpand(axis)) sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

float HorizontalLayoutGroup::PaddingOn(int axis) const {
    return static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
}

float HorizontalLayoutGroup::StartPadding(int axis) const {
    return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top);
}

float HorizontalLayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFraction(m_ChildAlignment) : VerticalFractionFromTop(m_ChildAlignment);
}

float HorizontalLayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const Rect r = RectTransform::Require(gameObject()).rect();
    const float available = axis == 0 ? r.width : r.height;
    const float surplus = available - (requiredSpaceWithoutPadding + PaddingOn(axis));
    return StartPadding(axis) + surplus * AlignmentOnAxis(axis);
}

void HorizontalLayoutGroup::CalcAlongAxis(int axis) {
    const float padding = PaddingOn(axis);
    // The row runs along x; on y every child shares the same band.
    const bool across = axis == 1;
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    int count = 0;
    ForEachChild([&](const RectTransform& child) {
        const ChildSizes s = GetChildSizes(child, axis);
        if (across) {
            totalMin = std::max(s.min + padding, totalMin);
            totalPreferred = std::max(s.preferred + padding, totalPreferred);
            totalFlexible = std::max(s.flexible, totalFlexible);
        } else {
            totalMin += s.min + m_Spacing;
            totalPreferred += s.preferred + m_Spacing;
            totalFlexible += s.flexible;
        }
        ++count;
    });
    if (!across && count > 0) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    m_TotalMin[axis] = totalMin;
    m_TotalPreferred[axis] = std::max(totalMin, totalPreferred);
    m_TotalFlexible[axis] = totalFlexible;
}

void HorizontalLayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

void HorizontalLayoutGroup::SetChildrenAlongAxis(int axis) {
    const Rect r = RectTransform::Require(gameObject()).rect();
    const float size = axis == 0 ? r.width : r.height;
    const bool control = ControlsSize(axis);
    const float alignment = AlignmentOnAxis(axis);

    if (axis == 1) {
        const float inner = size - PaddingOn(axis);
        ForEachChild([&](RectTransform& child) {
            const ChildSizes s = GetChildSizes(child, axis);
            const float required =
                std::clamp(inner, s.min, std::max(s.min, s.flexible > 0.0f ? size : s.preferred));
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                const float own = child.sizeDelta()[axis];
                SetChildAlongAxis(child, axis, start + (required - own) * alignment, own);
            }
        });
        return;
    }

    float pos = StartPadding(axis);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - m_TotalPreferred[axis];
    if (surplus > 0.0f) {
        if (m_TotalFlexible[axis] == 0.0f) {
            pos = StartOffset(axis, m_TotalPreferred[axis] - PaddingOn(axis));
        } else if (m_TotalFlexible[axis] > 0.0f) {
            flexibleMultiplier = surplus / m_TotalFlexible[axis];
        }
    }
    // Squeezed below the preferred widths, children shrink towards their minimums together.
    float minMaxLerp = 0.0f;
    if (m_TotalMin[axis] != m_TotalPreferred[axis]) {
        minMaxLerp = Mathf::Clamp01((size - m_TotalMin[axis]) / (m_TotalPreferred[axis] - m_TotalMin[axis]));
    }
    ForEachChild([&](RectTransform& child) {
        const ChildSizes s = GetChildSizes(child, axis);
        float childSize = Mathf::LerpUnclamped(s.min, s.preferred, minMaxLerp);
        childSize += std::max(s.flexible, 0.0f) * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float own = child.sizeDelta()[axis];
            SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment, own);
        }
        pos += childSize + m_Spacing;
    });
}

void HorizontalLayoutGroup::Awake() {
    RectTransform::Require(gameObject());
}

void HorizontalLayoutGroup::OnEnable() {
    InterfaceState::Current().LayoutChanged();
}

void HorizontalLayoutGroup::OnDisable() {
    InterfaceState::Current().LayoutChanged();
}

FieldList HorizontalLayoutGroup::ContentFields() {
    using H = HorizontalLayoutGroup;
    return {MakeField<H>("padding", &H::m_Padding),
            MakeField<H>("spacing", &H::m_Spacing),
            MakeField<H>("childAlignment", &H::m_ChildAlignment),
            MakeField<H>("childControlWidth", &H::m_ChildControlWidth),
            MakeField<H>("childControlHeight", &H::m_ChildControlHeight),
            MakeField<H>("childForceExpandWidth", &H::m_ChildForceExpandWidth),
            MakeField<H>("childForceExpandHeight", &H::m_ChildForceExpandHeight)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::HorizontalLayoutGroup,
                            engine::ui::HorizontalLayoutGroup::ContentFields())
