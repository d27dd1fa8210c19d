#pragma once

namespace engine::ui {

class RectTransform;

// An element's layout sizes, combined over the enabled layout elements on its object: the largest
// value wins; an object without any has zero sizes and no flexibility.
class LayoutUtility {
public:
    // axis 0 is the width, 1 the height.
    static float GetMinSize(const RectTransform& rect, int axis);
    // Never below the minimum.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
};

}  // namespace engine::ui
