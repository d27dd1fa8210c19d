#pragma once

namespace engine::ui {

// Something that knows how big it would like to be: a label, an image, a layout group. The layout
// pass asks for widths first (children before parents), then for heights, since a wrapped label's
// height depends on the width it was given.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0.0f; }
    virtual float preferredWidth() const = 0;
    // Share of spare room it takes in a layout group; 0 (or below) takes none.
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return 0.0f; }
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const { return -1.0f; }
};

}  // namespace engine::ui
