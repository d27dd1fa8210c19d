#include "platform/ui/LayoutRebuilder.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

bool Participates(const GameObject& object) {
    return object.IsAlive() && object.ActiveSelf();
}

// The layout components of a tree in the order the passes call them: elements children first,
// controllers parents first (a self controller before the others on its object).
struct Participants {
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> controllers;
    bool busy = false;
};

void Gather(GameObject& object, Participants& out) {
    if (!Participates(object)) return;
    const auto& components = object.Components();
    const auto partsAt = [&](std::size_t i) {
        return components[i]->IsActiveAndEnabled() ? LayoutUtility::PartsOf(*components[i]) : LayoutParts{};
    };
    bool otherControllers = false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const LayoutParts parts = partsAt(i);
        if (parts.controller == nullptr) continue;
        if (parts.selfController) {
            out.controllers.push_back(parts.controller);
        } else {
            otherControllers = true;
        }
    }
    if (otherControllers) {
        for (std::size_t i = 0; i < components.size(); ++i) {
            const LayoutParts parts = partsAt(i);
            if (parts.controller != nullptr && !parts.selfController)
                out.controllers.push_back(parts.controller);
        }
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Gather(*children[i], out);
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (ILayoutElement* element = partsAt(i).element) out.elements.push_back(element);
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    GameObject& top = root.gameObject();
    if (!top.ActiveInHierarchy()) return;
    // Gathered once, so the four passes look at each component once; the lists keep their storage between
    // layouts (a layout run from inside a layout gets lists of its own).
    Participants& shared = World::Get().Service<Participants>();
    Participants local;
    Participants& p = shared.busy ? local : shared;
    p.busy = true;
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{p.busy};
    p.elements.clear();
    p.controllers.clear();
    Gather(top, p);
    for (ILayoutElement* e : p.elements) e->CalculateLayoutInputHorizontal();
    for (ILayoutController* c : p.controllers) c->SetLayoutHorizontal();
    for (ILayoutElement* e : p.elements) e->CalculateLayoutInputVertical();
    for (ILayoutController* c : p.controllers) c->SetLayoutVertical();
}

}  // namespace engine::ui
