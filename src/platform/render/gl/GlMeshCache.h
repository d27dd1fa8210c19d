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

// GPU copies of meshes. Every object built from the same primitive owns its own copy of the same
// geometry (passengers, road tiles, lane marks), so meshes that hold the same data share one GPU
// copy, and the renderer batches by that copy: hundreds of equal meshes cost one draw. A mesh
// whose revision moves after it was first drawn (the deformed bus body) gets a copy of its own,
// re-uploaded whenever it changes. Copies not drawn for a while are dropped (destroyed meshes).
class GlMeshCache {
public:
    struct Entry {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        std::uint64_t revision = 0;
        std::int64_t lastUsed = 0;
        GLsizei indexCount = 0;
        bool shared = false;
    };

    ~GlMeshCache() { Release(); }

    // Uploads if needed. The vertex array has the instance attributes bound to `instanceBuffer`
    // with no offset; the caller points them at its range before drawing. Two meshes with the
    // same entry may be drawn in one instanced call.
    const Entry* Get(const Mesh& mesh, GLuint instanceBuffer, std::int64_t frame);
    // Forgets meshes not drawn in the last `maxAge` frames.
    void Evict(std::int64_t frame, std::int64_t maxAge);
    void Release();
    // GPU copies held (shared and own).
    std::size_t Count() const { return m_Shared.size() + m_Own.size(); }
    std::size_t SharedCount() const { return m_Shared.size(); }
    std::uint64_t Uploads() const { return m_Uploads; }

    // A digest of everything that is uploaded or drawn from a mesh.
    static std::uint64_t ContentKey(const Mesh& mesh);

private:
    struct Link {
        Entry* entry = nullptr;
        std::uint64_t revision = 0;
        std::int64_t lastUsed = 0;
    };
    Entry Make(GLuint instanceBuffer);
    void Upload(const Mesh& mesh, Entry& entry);
    static void Free(const Entry& entry);

    std::unordered_map<std::uint64_t, Link> m_Links;    // by mesh instance id
    std::unordered_map<std::uint64_t, Entry> m_Shared;  // by content key
    std::unordered_map<std::uint64_t, Entry> m_Own;     // by mesh instance id
    std::vector<float> m_Scratch;
    std::uint64_t m_Uploads = 0;
};

}  // namespace engine::gl
