#include "platform/render/Texture2D.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace engine {

bool Texture2D::ReadPixels(PixelImage& out) const {
    const std::string path = Paths::AssetsDirectory() + "/" + file;
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        Log::Error("Texture '" + path + "' could not be read: " + stbi_failure_reason());
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace engine

CROWDBUS_REGISTER_ASSET(engine::Texture2D, CROWDBUS_FIELD(engine::Texture2D, file))
