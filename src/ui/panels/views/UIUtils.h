#pragma once

namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

namespace Korvane::Core {

class UIUtils {
public:
    // Anchors the rectangle to the screen's safe area, as a share of the canvas's pixel rectangle.
    // Throws engine::ArgumentError naming "rectTransform" when there is none.
    static void ResizeToSafeArea(engine::ui::RectTransform* rectTransform, engine::ui::Canvas* canvas);
};

}  // namespace Korvane::Core
