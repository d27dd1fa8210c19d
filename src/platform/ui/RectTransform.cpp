#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/LayoutUtility.h"

namespace engine::ui {

namespace {

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

Vector2 RectTransform::anchoredPosition() const {
    AdoptTransformMove();
    return m_AnchoredPosition;
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 p = anchoredPosition();
    return {p.x, p.y, transform().LocalPosition().z};
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - m_SizeDelta * m_Pivot;
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + m_SizeDelta * (Vector2(1.0f) - m_Pivot);
}

void RectTransform::SetAnchorMin(Vector2 value) {
    AdoptTransformMove();
    if (m_AnchorMin != value) LayoutChanged();
    m_AnchorMin = value;
    AfterShapeChange();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    AdoptTransformMove();
    if (m_AnchorMax != value) LayoutChanged();
    m_AnchorMax = value;
    AfterShapeChange();
}

void RectTransform::SetPivot(Vector2 value) {
    AdoptTransformMove();
    if (m_Pivot != value) LayoutChanged();
    m_Pivot = value;
    AfterShapeChange();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    if (m_AnchoredPosition != value) Moved();
    m_AnchoredPosition = value;
    AfterPositionChange();
}

void RectTransform::SetAnchoredPosition3D(const Vector3& value) {
    const Vector3 local = transform().LocalPosition();
    if (local.z != value.z) {
        transform().SetLocalPosition({local.x, local.y, value.z});
    }
    SetAnchoredPosition({value.x, value.y});
}

void RectTransform::SetSizeDelta(Vector2 value) {
    AdoptTransformMove();
    if (m_SizeDelta != value) LayoutChanged();
    m_SizeDelta = value;
    AfterShapeChange();
}

void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 offset = value - offsetMin();
    if (offset != Vector2(0.0f)) LayoutChanged();
    m_SizeDelta -= offset;
    m_AnchoredPosition += offset * (Vector2(1.0f) - m_Pivot);
    AfterShapeChange();
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - offsetMax();
    if (offset != Vector2(0.0f)) LayoutChanged();
    m_SizeDelta += offset;
    m_AnchoredPosition += offset * m_Pivot;
    AfterShapeChange();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    AdoptTransformMove();
    const int i = static_cast<int>(axis);
    const float delta = size - ParentSize()[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
    if (m_SizeDelta[i] != delta) LayoutChanged();
    m_SizeDelta[i] = delta;
    AfterShapeChange();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.0f : 0.0f;
    const float position = farEdge ? -inset - size * (1.0f - m_Pivot[i]) : inset + size * m_Pivot[i];
    AdoptTransformMove();
    // Layout groups call this every frame; a settled layout leaves the Transforms alone.
    if (m_AnchorMin[i] == anchor && m_AnchorMax[i] == anchor && m_SizeDelta[i] == size &&
        m_AnchoredPosition[i] == position && m_Synced)
        return;
    LayoutChanged();
    m_AnchorMin[i] = anchor;
    m_AnchorMax[i] = anchor;
    m_SizeDelta[i] = size;
    m_AnchoredPosition[i] = position;
    AfterShapeChange();
}

InterfaceState& RectTransform::State() const {
    if (m_State == nullptr) m_State = &InterfaceState::Current();
    return *m_State;
}

void RectTransform::LayoutChanged() const {
    State().LayoutChanged();
}

void RectTransform::Moved() const {
    // A layout group places its children, so moving one of them is a change of its layout (the
    // group puts it back); any other move changes only what is where.
    const GameObject* parent = gameObject().Parent();
    if (parent != nullptr) {
        for (const auto& c : parent->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            const LayoutParts parts = LayoutUtility::PartsOf(*c);
            if (parts.controller != nullptr && !parts.selfController) {
                LayoutChanged();
                return;
            }
        }
    }
    State().SceneChanged();
}

void RectTransform::Refresh() const {
    const std::uint64_t version = State().LayoutVersion();
    if (m_CachedVersion == version) return;
    const GameObject* parent = gameObject().Parent();
    m_ParentRect = parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
    Canvas* c = gameObject().GetComponent<Canvas>();
    m_RootCanvasOnSelf = c != nullptr && c->isRootCanvas() ? c : nullptr;
    // Marked first: the rectangle below reads the root canvas and the parent just found.
    m_CachedVersion = version;
    m_Rect = ComputeRect();
}

Canvas* RectTransform::RootCanvasOnSelf() const {
    Refresh();
    return m_RootCanvasOnSelf;
}

Rect RectTransform::rect() const {
    Refresh();
    return m_Rect;
}

Rect RectTransform::ComputeRect() const {
    if (const Canvas* root = m_RootCanvasOnSelf) {
        const Vector2 size = root->CanvasSize();
        return {-0.5f * size.x, -0.5f * size.y, size.x, size.y};
    }
    const Vector2 size = ParentSize() * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::ParentSize() const {
    if (const Canvas* root = RootCanvasOnSelf()) return root->CanvasSize();
    const RectTransform* parent = parentRect();
    if (parent == nullptr) return {0.0f, 0.0f};
    const Rect r = parent->rect();
    return {r.width, r.height};
}

RectTransform* RectTransform::parentRect() const {
    Refresh();
    return m_ParentRect;
}

Canvas* RectTransform::canvas() const {
    return gameObject().GetComponentInParent<Canvas>(true);
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (parent == nullptr) return {0.0f, 0.0f};
    const Rect r = parent->rect();
    const Vector2 size{r.width, r.height};
    const Vector2 anchor = m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot;
    return Vector2(r.x, r.y) + size * anchor;
}

Vector2 RectTransform::LocalPivotPosition() const {
    return AnchorReference() + m_AnchoredPosition;
}

void RectTransform::AdoptTransformMove() const {
    if (!m_Synced || RootCanvasOnSelf() != nullptr) return;
    const Vector3 local = transform().LocalPosition();
    if (local.x == m_WrittenLocal.x && local.y == m_WrittenLocal.y) return;
    Moved();
    m_AnchoredPosition = Vector2(local.x, local.y) - AnchorReference();
    m_WrittenLocal = {local.x, local.y};
}

void RectTransform::SyncSelf() const {
    if (Canvas* root = RootCanvasOnSelf()) {
        root->ApplyRootTransform();
        m_Synced = true;
        return;
    }
    AdoptTransformMove();
    const Vector2 target = LocalPivotPosition();
    const Vector3 local = transform().LocalPosition();
    if (local.x != target.x || local.y != target.y)
        transform().SetLocalPosition({target.x, target.y, local.z});
    m_WrittenLocal = target;
    m_Synced = true;
}

void RectTransform::SyncTransform() const {
    if (const RectTransform* parent = parentRect()) parent->SyncTransform();
    SyncSelf();
}

void RectTransform::SyncSubtree() const {
    SyncSelf();
    const auto& children = gameObject().Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->IsAlive()) continue;
        if (const RectTransform* child = children[i]->GetComponent<RectTransform>()) child->SyncSubtree();
    }
}

void RectTransform::AfterPositionChange() const {
    // Children are placed relative to this pivot, so only this Transform moves.
    SyncTransform();
}

void RectTransform::AfterShapeChange() const {
    if (const RectTransform* parent = parentRect()) parent->SyncTransform();
    SyncSubtree();
}

std::array<Vector3, 4> RectTransform::LocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.x, r.y, 0.0f), Vector3(r.x, r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.y, 0.0f)};
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    SyncTransform();
    std::array<Vector3, 4> corners = LocalCorners();
    const Matrix4& m = transform().LocalToWorldMatrix();
    for (Vector3& c : corners) c = Vector3(m * Vector4(c, 1.0f));
    return corners;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    const std::array<Vector3, 4> c = WorldCorners();
    for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<std::size_t>(i)];
}

Rect RectTransform::ScreenRect() const {
    const std::array<Vector3, 4> c = WorldCorners();
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vector3& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    // Solved in the plane of the rectangle from its corners, so a rectangle scaled to nothing is
    // simply missed instead of inverting a singular matrix.
    const std::array<Vector3, 4> c = WorldCorners();
    const Vector2 origin(c[0]);
    const Vector2 across = Vector2(c[3]) - origin;
    const Vector2 up = Vector2(c[1]) - origin;
    const float det = Cross(across, up);
    if (!(std::fabs(det) > 1e-12f)) return false;
    const Vector2 d = screenPoint - origin;
    const float s = Cross(d, up) / det;
    const float t = Cross(across, d) / det;
    const Rect r = rect();
    localPoint = {r.x + s * r.width, r.y + t * r.height};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    if (!ScreenPointToLocalPoint(screenPoint, local)) return false;
    const Rect r = rect();
    // Half-open like Rect::Contains, so two touching rectangles never both claim a point.
    return r.width > 0 && r.height > 0 && r.Contains(local.x, local.y);
}

Vector2 RectTransform::ScreenPivot() const {
    SyncTransform();
    return Vector2(transform().Position());
}

Graphic* RectTransform::DrawnGraphic() const {
    if (m_GraphicCount == 1) return m_FirstGraphic->IsActiveAndEnabled() ? m_FirstGraphic : nullptr;
    if (m_GraphicCount == 0) return nullptr;
    // Rare: several graphics on one object draw the first enabled one in component order.
    for (const auto& c : gameObject().Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g != nullptr && g->IsActiveAndEnabled()) return g;
    }
    return nullptr;
}

void RectTransform::OnEnable() {
    LayoutChanged();
}

void RectTransform::OnDisable() {
    LayoutChanged();
}

void RectTransform::OnPlaceInHierarchyChanged() {
    LayoutChanged();
}

RectTransform& RectTransform::Require(GameObject& object) {
    if (RectTransform* existing = object.GetComponent<RectTransform>()) return *existing;
    return *object.AddComponent<RectTransform>();
}

FieldList RectTransform::ContentFields() {
    return {MakeField<RectTransform>("anchorMin", &RectTransform::m_AnchorMin),
            MakeField<RectTransform>("anchorMax", &RectTransform::m_AnchorMax),
            MakeField<RectTransform>("pivot", &RectTransform::m_Pivot),
            MakeField<RectTransform>("anchoredPosition", &RectTransform::m_AnchoredPosition),
            MakeField<RectTransform>("sizeDelta", &RectTransform::m_SizeDelta)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::RectTransform, engine::ui::RectTransform::ContentFields())
