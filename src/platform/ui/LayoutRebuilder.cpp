#include "platform/ui/LayoutRebuilder.h"

#include <array>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

bool Participates(const GameObject& object) {
    return object.IsAlive() && object.ActiveSelf();
}

// Which layout roles a component type plays, worked out once per type: a layout looks at every
// component of the tree, and cross-casting each one to the interfaces costs more than the layout.
enum Role : std::uint8_t { kElement = 1, kController = 2, kSelfController = 4 };

std::uint8_t RolesOf(Component& c) {
    static std::vector<std::pair<const std::type_info*, std::uint8_t>> known;
    const std::type_info* type = &typeid(c);
    for (const auto& [t, roles] : known)
        if (t == type) return roles;
    std::uint8_t roles = 0;
    if (dynamic_cast<ILayoutElement*>(&c) != nullptr) roles |= kElement;
    if (auto* controller = dynamic_cast<ILayoutController*>(&c)) {
        roles |= kController;
        if (dynamic_cast<ILayoutSelfController*>(controller) != nullptr) roles |= kSelfController;
    }
    known.emplace_back(type, roles);
    return roles;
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
    constexpr std::size_t kKept = 16;
    std::array<std::uint8_t, kKept> kept{};
    const auto rolesAt = [&](std::size_t i) {
        if (!components[i]->IsActiveAndEnabled()) return std::uint8_t{0};
        return i < kKept ? kept[i] : RolesOf(*components[i]);
    };
    bool otherControllers = false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::uint8_t roles = components[i]->IsActiveAndEnabled() ? RolesOf(*components[i]) : 0;
        if (i < kKept) kept[i] = roles;
        if ((roles & kController) == 0) continue;
        if ((roles & kSelfController) != 0) {
            out.controllers.push_back(dynamic_cast<ILayoutController*>(components[i].get()));
        } else {
            otherControllers = true;
        }
    }
    if (otherControllers) {
        for (std::size_t i = 0; i < components.size(); ++i) {
            const std::uint8_t roles = rolesAt(i);
            if ((roles & kController) != 0 && (roles & kSelfController) == 0)
                out.controllers.push_back(dynamic_cast<ILayoutController*>(components[i].get()));
        }
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Gather(*children[i], out);
    for (std::size_t i = 0; i < components.size(); ++i) {
        if ((rolesAt(i) & kElement) != 0)
            out.elements.push_back(dynamic_cast<ILayoutElement*>(components[i].get()));
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    GameObject& top = root.gameObject();
    if (!top.ActiveInHierarchy()) return;
    // Gathered once, so the four passes make no casts; the lists keep their storage between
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
