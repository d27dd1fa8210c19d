#pragma once

namespace engine::ui {

// Something that sets rectangles during the layout pass: a layout group sets its children, a size
// fitter its own object. Called parents first, widths before heights.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller that sizes its own object; it runs before the other controllers on that object.
class ILayoutSelfController : public ILayoutController {};

}  // namespace engine::ui
