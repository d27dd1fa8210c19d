#pragma once

#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine::ui {

// The tints a button or slider multiplies into its target graphic, one per state.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1.0f};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1.0f;

    static const FieldList& SerializedFields();
};

}  // namespace engine::ui
