#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/World.h"

namespace engine::ui {

namespace {
struct EnabledCanvass {
    std::vector<Ref<Canvas>> list;
};
}  // namespace

std::vector<Ref<Canvas>>& Canvas::EnabledList() { return World::Get().Service<EnabledCanvass>().list; }

float Canvas::matchWidthOrHeight() const {
    return std::isnan(m_MatchWidthOrHeight) ? 0.0f : Mathf::Clamp01(m_MatchWidthOrHeight);
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return 1.0f;
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) {
        return m_ConstantScaleFactor > 0.0f && std::isfinite(m_ConstantScaleFactor) ? m_ConstantScaleFactor
                                                                                    : 1.0f;
    }
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const Vector2 reference = m_ReferenceResolution;
    // A missing screen or a nonsense reference would give a zero or infinite scale; keep pixels.
    if (!(width > 0.0f && height > 0.0f && reference.x > 0.0f && reference.y > 0.0f)) return 1.0f;
    const float byWidth = width / reference.x;
    const float byHeight = height / reference.y;
    switch (m_ScreenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending the logarithms keeps a 2x-wide and a 2x-tall screen symmetric around the reference.
    const float blended = Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), matchWidthOrHeight());
    return std::exp2(blended);
}

Vector2 Canvas::CanvasSize() const {
    if (!isRootCanvas()) {
        const Rect r = rectTransform().rect();
        return {r.width, r.height};
    }
    const float scale = scaleFactor();
    return {static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

bool Canvas::isRootCanvas() const {
    const GameObject* parent = gameObject().Parent();
    return parent == nullptr || parent->GetComponentInParent<Canvas>(true) == nullptr;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const GameObject* o = gameObject().Parent(); o != nullptr; o = o->Parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

RectTransform& Canvas::rectTransform() const {
    return RectTransform::Require(gameObject());
}

void Canvas::ApplyRootTransform() {
    const float scale = scaleFactor();
    const Vector3 centre(static_cast<float>(Screen::width()) * 0.5f,
                         static_cast<float>(Screen::height()) * 0.5f, 0.0f);
    Transform& t = transform();
    const Transform* parent = t.Parent();
    if (parent == nullptr) {
        if (t.LocalPosition() != centre) t.SetLocalPosition(centre);
        if (t.LocalScale() != Vector3(scale)) t.SetLocalScale(Vector3(scale));
        return;
    }
    if (t.Position() != centre) t.SetPosition(centre);
    const Vector3 parentScale = parent->LossyScale();
    const auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
    const Vector3 local(divide(scale, parentScale.x), divide(scale, parentScale.y),
                        divide(scale, parentScale.z));
    if (t.LocalScale() != local) t.SetLocalScale(local);
}

void Canvas::UpdateCanvas() {
    RectTransform& rect = rectTransform();
    LayoutRebuilder::Rebuild(rect);
    rect.SyncSubtree();
}

void Canvas::ForceUpdateCanvases() {
    // By index: a canvas is never enabled or disabled by layout, but stale entries are skipped.
    for (std::size_t i = 0; i < EnabledList().size(); ++i) {
        Canvas* c = EnabledList()[i].Get();
        if (c != nullptr && c->isRootCanvas()) c->UpdateCanvas();
    }
}

void Canvas::GetEnabledCanvases(std::vector<Canvas*>& out) {
    out.clear();
    std::erase_if(EnabledList(), [](const Ref<Canvas>& c) { return c.Get() == nullptr; });
    for (const Ref<Canvas>& c : EnabledList()) out.push_back(c.Get());
}

void Canvas::Awake() {
    RectTransform::Require(gameObject());
}

void Canvas::OnEnable() {
    std::erase_if(EnabledList(), [](const Ref<Canvas>& c) { return c.Get() == nullptr; });
    EnabledList().emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(EnabledList(), [this](const Ref<Canvas>& c) { return c.Get() == nullptr || c.Get() == this; });
}

void Canvas::LateUpdate() {
    if (isRootCanvas()) UpdateCanvas();
}

FieldList Canvas::ContentFields() {
    return {MakeField<Canvas>("sortingOrder", &Canvas::m_SortingOrder),
            MakeField<Canvas>("overrideSorting", &Canvas::m_OverrideSorting),
            MakeField<Canvas>("uiScaleMode", &Canvas::m_ScaleMode),
            MakeField<Canvas>("referenceResolution", &Canvas::m_ReferenceResolution),
            MakeField<Canvas>("screenMatchMode", &Canvas::m_ScreenMatchMode),
            MakeField<Canvas>("matchWidthOrHeight", &Canvas::m_MatchWidthOrHeight),
            MakeField<Canvas>("scaleFactor", &Canvas::m_ConstantScaleFactor)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Canvas, engine::ui::Canvas::ContentFields())
