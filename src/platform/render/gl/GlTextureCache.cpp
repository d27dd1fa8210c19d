/*
 * Turns image files into GL textures on demand and hands out references to the cached entries. Get
 * searches the map for the wanted wrap mode; on a miss it resolves the path, reads the pixels,
 * uploads them and stores the outcome, with the shared White texel standing in for failures.
 * References hold until Release, since map nodes do not move. Making or deleting textures needs a
 * current GL context, and making one changes the GL_TEXTURE_2D binding.
 */
#include "platform/render/gl/GlTextureCache.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Texture2D.h"

namespace engine::gl {

std::string GlTextureCache::Resolve(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path assets(Paths::AssetsDirectory());
    // A file directly under the assets folder wins over one in Resources, and a name found in
    // neither comes back unchanged.
    if (std::filesystem::is_regular_file(assets / file, ec)) return file;
    if (std::filesystem::is_regular_file(assets / "Resources" / file, ec)) return "Resources/" + file;
    return file;
}

const GlTextureCache::Entry& GlTextureCache::White() {
    if (m_White.id != 0) return m_White;
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White.id);
    glBindTexture(GL_TEXTURE_2D, m_White.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_White.width = m_White.height = 1;
    return m_White;
}

const GlTextureCache::Entry& GlTextureCache::Get(const std::string& file, bool repeat) {
    if (file.empty()) return White();
    // Wrapping and filtering belong to the texture object, so a file used both ways is uploaded
    // twice.
    auto& entries = m_Entries[repeat ? 1 : 0];
    auto it = entries.find(file);
    if (it != entries.end()) return it->second.loaded ? it->second : White();

    Entry entry;
    Texture2D source;
    source.file = Resolve(file);
    PixelImage image;
    if (source.ReadPixels(image) && image.width > 0 && image.height > 0) {
        glGenTextures(1, &entry.id);
        glBindTexture(GL_TEXTURE_2D, entry.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows go up top row first, so texture v = 0 is the top of the image, as sprite rects count.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (repeat) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            // There are no mipmaps here, and the default minifying filter would leave the texture
            // incomplete without them.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        entry.width = image.width;
        entry.height = image.height;
        entry.loaded = true;
    }
    // Failures are stored too, with id 0, and the key is the name as asked for, not the resolved
    // path.
    const Entry& stored = entries.emplace(file, entry).first->second;
    return stored.loaded ? stored : White();
}

void GlTextureCache::Release() {
    for (auto& entries : m_Entries) {
        for (auto& [file, entry] : entries)
            if (entry.id != 0) glDeleteTextures(1, &entry.id);
        entries.clear();
    }
    if (m_White.id != 0) glDeleteTextures(1, &m_White.id);
    // Back to id 0, so White makes a new texel when next asked.
    m_White = Entry{};
}

}  // namespace engine::gl
