#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::gl {

// Vertex attribute locations shared by every 3D program.
enum AttributeLocation : GLuint {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kColor = 3,
    kModel0 = 4,  // per-instance model matrix, columns 4..7
    kInstanceColor = 8,
};

// GPU copies of meshes, keyed by the mesh object; re-uploaded when the mesh's revision moves
// (the deformed bus body) and dropped when a mesh has not been drawn for a while (destroyed ones).
class GlMeshCache {
public:
    struct Entry {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        std::uint64_t revision = 0;
        std::int64_t lastUsed = 0;
        GLsizei indexCount = 0;
    };

    ~GlMeshCache() { Release(); }

    // Uploads if needed. The vertex array has the instance attributes bound to `instanceBuffer`
    // with no offset; the caller points them at its range before drawing.
    const Entry* Get(const Mesh& mesh, GLuint instanceBuffer, std::int64_t frame);
    // Forgets meshes not drawn in the last `maxAge` frames.
    void Evict(std::int64_t frame, std::int64_t maxAge);
    void Release();
    std::size_t Count() const { return m_Entries.size(); }
    std::uint64_t Uploads() const { return m_Uploads; }

private:
    void Upload(const Mesh& mesh, Entry& entry);
    std::unordered_map<std::uint64_t, Entry> m_Entries;
    std::vector<float> m_Scratch;
    std::uint64_t m_Uploads = 0;
};

}  // namespace engine::gl
