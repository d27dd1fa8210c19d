#include "platform/ui/SafeArea.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

Rect ParentScreenRect(const RectTransform& rect) {
    if (const RectTransform* parent = rect.parentRect()) return parent->ScreenRect();
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace

void SafeArea::Apply() {
    RectTransform& rect = RectTransform::Require(gameObject());
    const Rect area = Screen::safeArea();
    const Rect parent = ParentScreenRect(rect);
    m_AppliedArea = area;
    m_AppliedParent = parent;
    if (!(parent.width > 0.0f && parent.height > 0.0f)) return;
    rect.SetAnchorMin({(area.x - parent.x) / parent.width, (area.y - parent.y) / parent.height});
    rect.SetAnchorMax({(area.xMax() - parent.x) / parent.width, (area.yMax() - parent.y) / parent.height});
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
}

void SafeArea::Awake() {
    RectTransform::Require(gameObject());
}

void SafeArea::OnEnable() {
    Apply();
}

void SafeArea::Update() {
    // Rotation, a resized window or a notch reported late all show up as a change here.
    const RectTransform& rect = RectTransform::Require(gameObject());
    if (Screen::safeArea() == m_AppliedArea && ParentScreenRect(rect) == m_AppliedParent) return;
    Apply();
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::SafeArea)
