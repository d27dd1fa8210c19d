#include "platform/ui/CanvasTraversal.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

const Mask* EnabledMask(const GameObject& object) {
    const Mask* mask = object.GetComponent<Mask>();
    return mask != nullptr && mask->Enabled() ? mask : nullptr;
}

// A nested canvas that sorts on its own is only drawn while every canvas above it is enabled.
bool AncestorCanvasesEnabled(const Canvas& canvas) {
    for (const GameObject* o = canvas.gameObject().Parent(); o != nullptr; o = o->Parent()) {
        const Canvas* c = o->GetComponent<Canvas>();
        if (c != nullptr && !c->Enabled()) return false;
    }
    return true;
}

}  // namespace

void CanvasTraversal::CollectBatches() {
    Canvas::GetEnabledCanvases(m_Canvases);
    m_Batches.clear();
    for (std::size_t i = 0; i < m_Canvases.size(); ++i) {
        Canvas* c = m_Canvases[i];
        const bool ownBatch = c->isRootCanvas() || (c->overrideSorting() && AncestorCanvasesEnabled(*c));
        if (ownBatch) m_Batches.push_back({c, c->sortingOrder(), static_cast<int>(i)});
    }
    std::sort(m_Batches.begin(), m_Batches.end(), [](const Batch& a, const Batch& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.order < b.order;
    });
}

CanvasTraversal::State CanvasTraversal::StateAbove(const GameObject& root) {
    State state;
    const GameObject* parent = root.Parent();
    if (parent == nullptr) return state;
    const CanvasGroup::State groups = CanvasGroup::Inherited(*parent);
    state.alpha = groups.alpha;
    state.interactable = groups.interactable;
    state.blocksRaycasts = groups.blocksRaycasts;
    for (const GameObject* o = parent; o != nullptr; o = o->Parent()) {
        if (EnabledMask(*o) == nullptr) continue;
        const RectTransform* rect = o->GetComponent<RectTransform>();
        if (rect == nullptr) continue;
        state.clip = state.clipped ? Intersect(state.clip, rect->ScreenRect()) : rect->ScreenRect();
        state.clipped = true;
    }
    return state;
}

void CanvasTraversal::Walk(GameObject& object, const Batch& batch, State state, bool isBatchRoot) {
    if (!object.IsAlive() || !object.ActiveSelf()) return;
    if (!isBatchRoot) {
        if (const Canvas* nested = object.GetComponent<Canvas>()) {
            // A disabled canvas hides its tree; one that sorts on its own is visited as its own batch.
            if (!nested->Enabled() || nested->overrideSorting()) return;
        }
    }
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect != nullptr) {
        if (isBatchRoot) {
            rect->SyncTransform();
        } else {
            rect->SyncSelf();
        }
    }
    for (const auto& c : object.Components()) {
        const auto* group = detail::ComponentCast<CanvasGroup>(c.get());
        if (group == nullptr || !group->IsAlive() || !group->Enabled()) continue;
        const CanvasGroup::State next = group->Apply({state.alpha, state.interactable, state.blocksRaycasts});
        state.alpha = next.alpha;
        state.interactable = next.interactable;
        state.blocksRaycasts = next.blocksRaycasts;
    }
    const Mask* mask = EnabledMask(object);
    if (Graphic* graphic = rect != nullptr ? rect->DrawnGraphic() : nullptr) {
        DrawItem item;
        item.graphic = graphic;
        item.canvas = batch.canvas;
        item.sortingOrder = batch.sortingOrder;
        item.depth = m_Depth++;
        item.alpha = state.alpha;
        item.interactable = state.interactable;
        item.blocksRaycasts = state.blocksRaycasts;
        item.visible = mask == nullptr || mask->showMaskGraphic();
        item.clipped = state.clipped;
        item.clip = state.clip;
        m_Visit(item, m_Context);
    }
    if (mask != nullptr && rect != nullptr) {
        state.clip = state.clipped ? Intersect(state.clip, rect->ScreenRect()) : rect->ScreenRect();
        state.clipped = true;
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Walk(*children[i], batch, state, false);
}

void CanvasTraversal::Visit(Visitor visit, void* context) {
    m_Visit = visit;
    m_Context = context;
    m_Depth = 0;
    CollectBatches();
    for (const Batch& batch : m_Batches) {
        GameObject& root = batch.canvas->gameObject();
        Walk(root, batch, StateAbove(root), true);
    }
}

}  // namespace engine::ui
