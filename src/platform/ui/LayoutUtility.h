#pragma once

namespace engine {
class Component;
}

namespace engine::ui {

class RectTransform;
class ILayoutElement;
class ILayoutController;

// The layout interfaces a component implements (null where it has none).
struct LayoutParts {
    ILayoutElement* element = nullptr;
    ILayoutController* controller = nullptr;
    // The controller sizes its own object (a size fitter).
    bool selfController = false;
};

// An element's layout sizes, combined over the enabled layout elements on its object: the largest
// value wins; an object without any has zero sizes and no flexibility.
class LayoutUtility {
public:
    // axis 0 is the width, 1 the height.
    static float GetMinSize(const RectTransform& rect, int axis);
    // Never below the minimum.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);

    // Found with casts once per type: a type's layout is fixed, so where its interfaces sit inside
    // it is the same for every object of it, and layout passes then make no casts.
    static LayoutParts PartsOf(Component& component);
};

}  // namespace engine::ui
