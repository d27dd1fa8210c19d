#include "platform/ui/LayoutRebuilder.h"

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

bool Participates(const GameObject& object) {
    return object.IsAlive() && object.ActiveSelf();
}

template <typename Fn>
void ChildrenFirst(GameObject& object, Fn& fn) {
    if (!Participates(object)) return;
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) ChildrenFirst(*children[i], fn);
    fn(object);
}

template <typename Fn>
void ParentsFirst(GameObject& object, Fn& fn) {
    if (!Participates(object)) return;
    fn(object);
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) ParentsFirst(*children[i], fn);
}

// Which layout roles a component type plays, worked out once per type: the layout runs over
// every interface node each frame, and cross-casting each component to the interfaces costs far
// more than the layout itself.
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

template <typename Fn>
void ForEachElement(GameObject& object, Fn&& fn) {
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled() || (RolesOf(*c) & kElement) == 0) continue;
        fn(*dynamic_cast<ILayoutElement*>(c.get()));
    }
}

// Self controllers (size fitters) size their object before a group on it lays out the children.
template <typename Fn>
void ForEachController(GameObject& object, Fn&& fn) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : object.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            const std::uint8_t roles = RolesOf(*c);
            if ((roles & kController) == 0) continue;
            const bool self = (roles & kSelfController) != 0;
            if (self == (pass == 0)) fn(*dynamic_cast<ILayoutController*>(c.get()));
        }
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    GameObject& top = root.gameObject();
    if (!top.ActiveInHierarchy()) return;
    auto inputHorizontal = [](GameObject& o) {
        ForEachElement(o, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    };
    auto setHorizontal = [](GameObject& o) {
        ForEachController(o, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    };
    auto inputVertical = [](GameObject& o) {
        ForEachElement(o, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    };
    auto setVertical = [](GameObject& o) {
        ForEachController(o, [](ILayoutController& c) { c.SetLayoutVertical(); });
    };
    ChildrenFirst(top, inputHorizontal);
    ParentsFirst(top, setHorizontal);
    ChildrenFirst(top, inputVertical);
    ParentsFirst(top, setVertical);
}

}  // namespace engine::ui
