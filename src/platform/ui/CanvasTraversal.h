#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Screen.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Canvas;
class Graphic;

// One graphic in draw order, with what it inherits from the tree above it.
struct DrawItem {
    Graphic* graphic = nullptr;
    // The canvas whose sorting order it draws in.
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    // Position in the whole draw order, back to front, from 0.
    int depth = 0;
    // Combined canvas-group values.
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // False for a mask's graphic that is not shown; it still clips and takes hits.
    bool visible = true;
    // The intersection of the masks above, in screen pixels, when `clipped`.
    bool clipped = false;
    Rect clip{0.0f, 0.0f, 0.0f, 0.0f};
};

// The draw order of every enabled canvas: canvases by rising sorting order (equal orders in the order
// they were enabled), inside a canvas parents before children and earlier siblings before later ones.
// The renderer draws in this order and the event system hits in the reverse, so what is seen on top
// is what is hit first. Interface Transforms are brought up to date on the way.
class CanvasTraversal {
public:
    using Visitor = void (*)(const DrawItem& item, void* context);

    // Calls `visit` for every active, enabled graphic, back to front. Keeps its scratch storage, so a
    // traversal object reused every frame allocates nothing once warm.
    void Visit(Visitor visit, void* context);

    template <typename Fn>
    void ForEach(Fn&& fn) {
        Visit([](const DrawItem& item, void* context) { (*static_cast<Fn*>(context))(item); }, &fn);
    }

private:
    struct Batch {
        Canvas* canvas;
        int sortingOrder;
        int order;
    };
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        bool clipped = false;
        Rect clip{0.0f, 0.0f, 0.0f, 0.0f};
    };

    void CollectBatches();
    static State StateAbove(const GameObject& root);
    void Walk(GameObject& object, const Batch& batch, State state, bool isBatchRoot);

    std::vector<Canvas*> m_Canvases;
    std::vector<Batch> m_Batches;
    Visitor m_Visit = nullptr;
    void* m_Context = nullptr;
    int m_Depth = 0;
};

}  // namespace engine::ui
