#pragma once

namespace engine::ui {

class RectTransform;

// The layout pass over one interface tree: sizes are gathered from the leaves up and applied from
// the root down, widths first, then heights. Each root canvas runs it once per frame.
class LayoutRebuilder {
public:
    static void Rebuild(RectTransform& root);
};

}  // namespace engine::ui
