#include "platform/ui/ContentSizeFitter.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rect = RectTransform::Require(gameObject());
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                : LayoutUtility::GetPreferredSize(rect, axis);
    const auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
    // Writing only on change keeps a settled layout from touching Transforms every frame.
    const Rect r = rect.rect();
    if ((axis == 0 ? r.width : r.height) == size) return;
    rect.SetSizeWithCurrentAnchors(a, size);
}

void ContentSizeFitter::Awake() {
    RectTransform::Require(gameObject());
}

void ContentSizeFitter::OnEnable() {
    InterfaceState::Current().LayoutChanged();
}

void ContentSizeFitter::OnDisable() {
    InterfaceState::Current().LayoutChanged();
}

FieldList ContentSizeFitter::ContentFields() {
    return {MakeField<ContentSizeFitter>("horizontalFit", &ContentSizeFitter::m_HorizontalFit),
            MakeField<ContentSizeFitter>("verticalFit", &ContentSizeFitter::m_VerticalFit)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::ContentSizeFitter, engine::ui::ContentSizeFitter::ContentFields())
