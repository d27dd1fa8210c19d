#pragma once

#include <string>

#include "platform/core/Asset.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine::ui {

// A picture for an image: a region of a texture. Authored as an asset file,
// {"asset": "engine::ui::Sprite", "texture": "Textures/UI/Coin.png", "rect": [0, 0, 64, 64]}.
class Sprite final : public Asset {
public:
    // The texture file, relative to the assets folder.
    std::string texture;
    // x, y, width, height in texture pixels, x from the left and y from the TOP of the image (as image
    // editors show it). A zero size means the whole texture.
    Vector4 rect{0.0f, 0.0f, 0.0f, 0.0f};
    // Nine-slice borders in texture pixels: left, bottom, right, top.
    Vector4 border{0.0f, 0.0f, 0.0f, 0.0f};

    // The region's size in pixels (zero when it is the whole, unmeasured texture).
    Vector2 size() const { return {rect.z, rect.w}; }
    bool HasSize() const { return rect.z > 0.0f && rect.w > 0.0f; }

    void OnLoaded() override;
    static FieldList ContentFields();
};

}  // namespace engine::ui
