#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

using EnabledCanvases = EnabledComponents<Canvas>;

InterfaceState& Canvas::State() const {
    if (m_State == nullptr) m_State = &InterfaceState::Current();
    return *m_State;
}

void Canvas::Changed() const {
    State().LayoutChanged();
}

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
    const std::uint64_t version = State().LayoutVersion();
    if (m_RootVersion != version) {
        const GameObject* parent = gameObject().Parent();
        m_IsRoot = parent == nullptr || parent->GetComponentInParent<Canvas>(true) == nullptr;
        m_RootVersion = version;
    }
    return m_IsRoot;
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
    ++State().rebuilds;
    RectTransform& rect = rectTransform();
    LayoutRebuilder::Rebuild(rect);
    rect.SyncSubtree();
}

void Canvas::ForceUpdateCanvases() {
    // By index: a canvas is never enabled or disabled by layout, but stale entries are skipped.
    const std::vector<Ref<Canvas>>& list = EnabledCanvases::List();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Canvas* c = list[i].Get();
        if (c != nullptr && c->isRootCanvas()) c->UpdateCanvas();
    }
}

void Canvas::GetEnabledCanvases(std::vector<Canvas*>& out) {
    out.clear();
    std::vector<Ref<Canvas>>& list = EnabledCanvases::List();
    std::erase_if(list, [](const Ref<Canvas>& c) { return c.Get() == nullptr; });
    for (const Ref<Canvas>& c : list) out.push_back(c.Get());
}

void Canvas::Awake() {
    RectTransform::Require(gameObject());
    // A canvas, even a disabled one, decides which canvas below or above is a root.
    Changed();
}

void Canvas::OnEnable() {
    EnabledCanvases::Add(*this);
    Changed();
}

void Canvas::OnDisable() {
    EnabledCanvases::Remove(*this);
    Changed();
}

void Canvas::LateUpdate() {
    if (!isRootCanvas()) return;
    // Laid out at the version seen before the pass: a pass that changed something runs again next
    // frame, so a layout settles over frames as it did when it ran every frame.
    const std::uint64_t version = State().LayoutVersion();
    if (version == m_BuiltVersion) return;
    UpdateCanvas();
    m_BuiltVersion = version;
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
