#pragma once

namespace engine::ui {

// Where content sits inside a rectangle: a label's lines, a layout group's children.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// 0 at the left edge, 0.5 centred, 1 at the right edge.
inline float HorizontalFraction(TextAnchor anchor) {
    return static_cast<float>(static_cast<int>(anchor) % 3) * 0.5f;
}

// 0 at the top edge, 0.5 centred, 1 at the bottom edge (layout groups count rows from the top).
inline float VerticalFractionFromTop(TextAnchor anchor) {
    const int row = static_cast<int>(anchor) / 3;
    return static_cast<float>(row) * 0.5f;
}

}  // namespace engine::ui
