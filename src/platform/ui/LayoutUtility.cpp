#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

struct KnownType {
    bool element = false;
    bool controller = false;
    bool selfController = false;
    std::ptrdiff_t elementOffset = 0;
    std::ptrdiff_t controllerOffset = 0;
};

std::ptrdiff_t OffsetOf(const void* part, const Component& whole) {
    return static_cast<const char*>(part) - reinterpret_cast<const char*>(&whole);
}

const KnownType& Lookup(Component& c) {
    // Facts about the program's types, the same in every world.
    static std::unordered_map<const std::type_info*, KnownType> known;
    static const std::type_info* lastType = nullptr;
    static const KnownType* last = nullptr;
    const std::type_info* type = &typeid(c);
    if (type == lastType) return *last;
    auto it = known.find(type);
    if (it == known.end()) {
        KnownType k;
        if (auto* element = dynamic_cast<ILayoutElement*>(&c)) {
            k.element = true;
            k.elementOffset = OffsetOf(element, c);
        }
        if (auto* controller = dynamic_cast<ILayoutController*>(&c)) {
            k.controller = true;
            k.controllerOffset = OffsetOf(controller, c);
            k.selfController = dynamic_cast<ILayoutSelfController*>(controller) != nullptr;
        }
        it = known.emplace(type, k).first;
    }
    lastType = type;
    last = &it->second;
    return it->second;
}

template <typename Fn>
float Combine(const RectTransform& rect, Fn&& value) {
    float result = 0.0f;
    for (const auto& c : rect.gameObject().Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const ILayoutElement* element = LayoutUtility::PartsOf(*c).element)
            result = std::max(result, value(*element));
    }
    return result;
}

}  // namespace

LayoutParts LayoutUtility::PartsOf(Component& component) {
    const KnownType& k = Lookup(component);
    LayoutParts parts;
    char* base = reinterpret_cast<char*>(&component);
    if (k.element) parts.element = reinterpret_cast<ILayoutElement*>(base + k.elementOffset);
    if (k.controller) parts.controller = reinterpret_cast<ILayoutController*>(base + k.controllerOffset);
    parts.selfController = k.selfController;
    return parts;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return Combine(rect,
                   [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    return Combine(rect, [axis](const ILayoutElement& e) {
        return axis == 0 ? std::max(e.minWidth(), e.preferredWidth())
                         : std::max(e.minHeight(), e.preferredHeight());
    });
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return Combine(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); });
}

}  // namespace engine::ui
