#include "platform/ui/LayoutRebuilder.h"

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

template <typename Fn>
void ForEachElement(GameObject& object, Fn&& fn) {
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* element = dynamic_cast<ILayoutElement*>(c.get())) fn(*element);
    }
}

// Self controllers (size fitters) size their object before a group on it lays out the children.
template <typename Fn>
void ForEachController(GameObject& object, Fn&& fn) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : object.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            auto* controller = dynamic_cast<ILayoutController*>(c.get());
            if (controller == nullptr) continue;
            const bool self = dynamic_cast<ILayoutSelfController*>(controller) != nullptr;
            if (self == (pass == 0)) fn(*controller);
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
