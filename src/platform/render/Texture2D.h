#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace engine {

// Pixels on the CPU, RGBA, rows from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// An image file under the assets ("Sprites/Coin.png"), decoded when its pixels are asked for.
class Texture2D final : public Asset {
public:
    std::string file;

    // False (and one error line) when the file is missing or not an image.
    bool ReadPixels(PixelImage& out) const;
};

}  // namespace engine
