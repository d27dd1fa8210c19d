#pragma once

#include "platform/core/TypeRegistry.h"

namespace engine::ui {

// Padding inside a layout group, in canvas units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;

    static const FieldList& SerializedFields();
};

}  // namespace engine::ui
