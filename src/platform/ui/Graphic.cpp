#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

Color Graphic::EffectiveColor(float groupAlpha) const {
    return {m_Color.r * m_Tint.r, m_Color.g * m_Tint.g, m_Color.b * m_Tint.b,
            m_Color.a * m_Tint.a * groupAlpha};
}

Color Graphic::EffectiveColor() const {
    return EffectiveColor(CanvasGroup::Inherited(gameObject()).alpha);
}

RectTransform& Graphic::rectTransform() const {
    return RectTransform::Require(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>(true);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return rectTransform().ContainsScreenPoint(screenPoint);
}

void Graphic::Awake() {
    RectTransform::Require(gameObject());
}

}  // namespace engine::ui
