#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine::ui {

// The pictures a label can show inline with "<sprite=N>": regions of one texture, by index.
// {"asset": "engine::ui::SpriteSheet", "texture": "Textures/UI/Icons.png",
//  "sprites": [{"name": "coin", "rect": [0, 0, 64, 64]}]}
class SpriteSheet final : public Asset {
public:
    struct Frame {
        std::string name;
        // x, y, width, height in texture pixels, y from the top of the image.
        Vector4 rect{0.0f, 0.0f, 0.0f, 0.0f};
        static const FieldList& SerializedFields();
    };

    std::string texture;
    std::vector<Frame> sprites;
    // An inline sprite is this many times the label's font size tall.
    float scale = 1.0f;

    // Null for an index out of range.
    const Frame* Get(int index) const;
    // -1 when no sprite has that name.
    int IndexOf(std::string_view name) const;

    void OnLoaded() override;
    static FieldList ContentFields();
};

}  // namespace engine::ui
