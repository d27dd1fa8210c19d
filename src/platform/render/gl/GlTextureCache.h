#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <string>

namespace engine::gl {

// GPU copies of image files under the assets, made on first use and kept until Release(). A file
// that cannot be read is remembered as white, so it is reported once and not retried every frame.
class GlTextureCache {
public:
    struct Entry {
        GLuint id = 0;
        int width = 0;
        int height = 0;
        bool loaded = false;  // false: the white stand-in
    };

    ~GlTextureCache() { Release(); }

    // `repeat` textures tile (materials); the others clamp at their edges (sprites).
    const Entry& Get(const std::string& file, bool repeat);
    const Entry& White();
    void Release();
    std::size_t Count() const { return m_Entries[0].size() + m_Entries[1].size(); }

    // Where a texture named in content lives: under the assets folder, or under its Resources.
    static std::string Resolve(const std::string& file);

private:
    Entry m_White;
    // Clamped and repeating copies apart; looked up without building a key string each frame.
    std::map<std::string, Entry, std::less<>> m_Entries[2];
};

}  // namespace engine::gl
