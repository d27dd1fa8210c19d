#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InterfaceState.h"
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
    RectTransform& rect = RectTransform::Require(gameObject());
    if (m_Registered) return;
    if (rect.m_GraphicCount++ == 0) rect.m_FirstGraphic = this;
    m_Registered = true;
}

void Graphic::OnEnable() {
    LayoutChanged();
}

void Graphic::OnDisable() {
    LayoutChanged();
}

void Graphic::OnDestroy() {
    if (!m_Registered) return;
    m_Registered = false;
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (rect == nullptr) return;
    if (--rect->m_GraphicCount == 0) {
        rect->m_FirstGraphic = nullptr;
    } else if (rect->m_FirstGraphic == this) {
        rect->m_FirstGraphic = nullptr;
        for (const auto& c : gameObject().Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g != nullptr && g != this && g->m_Registered) {
                rect->m_FirstGraphic = g;
                break;
            }
        }
    }
}

void Graphic::LayoutChanged() {
    InterfaceState::Current().LayoutChanged();
}

void Graphic::HitsChanged() {
    InterfaceState::Current().SceneChanged();
}

}  // namespace engine::ui
