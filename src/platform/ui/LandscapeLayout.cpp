#include "platform/ui/LandscapeLayout.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

LandscapeLayout::Shape LandscapeLayout::ParentShape() {
    RectTransform& rect = RectTransform::Require(gameObject());
    float width = static_cast<float>(Screen::width());
    float height = static_cast<float>(Screen::height());
    if (const RectTransform* parent = rect.parentRect()) {
        const Rect r = parent->rect();
        width = r.width;
        height = r.height;
    }
    if (!(width > 0.0f && height > 0.0f)) return Shape::Unknown;
    return width > height ? Shape::Landscape : Shape::Portrait;
}

void LandscapeLayout::Apply() {
    const Shape shape = ParentShape();
    if (shape == Shape::Unknown) return;
    RectTransform& rect = RectTransform::Require(gameObject());
    if (shape == Shape::Landscape) {
        rect.SetAnchoredPosition(landscapeAnchoredPosition);
        rect.transform().SetLocalScale({landscapeScale, landscapeScale, m_PortraitScale.z});
    } else {
        rect.SetAnchoredPosition(m_PortraitPosition);
        rect.transform().SetLocalScale(m_PortraitScale);
    }
    m_Applied = shape;
}

void LandscapeLayout::Awake() {
    RectTransform& rect = RectTransform::Require(gameObject());
    m_PortraitPosition = rect.anchoredPosition();
    m_PortraitScale = rect.transform().LocalScale();
}

void LandscapeLayout::OnEnable() {
    Apply();
}

void LandscapeLayout::Update() {
    // A resized window, F11 or a turned phone shows up as a change of the parent's shape.
    const Shape shape = ParentShape();
    if (shape != Shape::Unknown && shape != m_Applied) Apply();
}

FieldList LandscapeLayout::LayoutFields() {
    return {
        MakeField<LandscapeLayout>("landscapeAnchoredPosition", &LandscapeLayout::landscapeAnchoredPosition),
        MakeField<LandscapeLayout>("landscapeScale", &LandscapeLayout::landscapeScale)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::LandscapeLayout, engine::ui::LandscapeLayout::LayoutFields())
