#include "platform/ui/LayoutUtility.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

template <typename Fn>
float Combine(const RectTransform& rect, Fn&& value) {
    float result = 0.0f;
    for (const auto& c : rect.gameObject().Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* element = dynamic_cast<const ILayoutElement*>(c.get()))
            result = std::max(result, value(*element));
    }
    return result;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return Combine(rect,
                   [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    return Combine(rect, [axis](const ILayoutElement& e) {
        return axis == 0 ? std::max(e.minWidth(), e.preferredWidth())
                         : std::max(e.minHeight(), e.preferredHeight());
    });
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return Combine(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); });
}

}  // namespace engine::ui
