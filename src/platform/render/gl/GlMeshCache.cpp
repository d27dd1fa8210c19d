#include "platform/render/gl/GlMeshCache.h"

#include "platform/render/Mesh.h"

namespace engine::gl {
namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

void BindInstanceAttributes(GLuint instanceBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr GLsizei stride = sizeof(float) * 20;  // model matrix 16, colour 4
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(kModel0 + column);
        glVertexAttribPointer(kModel0 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(sizeof(float) * 4 * column));
        glVertexAttribDivisor(kModel0 + column, 1);
    }
    glEnableVertexAttribArray(kInstanceColor);
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 16));
    glVertexAttribDivisor(kInstanceColor, 1);
}

}  // namespace

std::uint64_t GlMeshCache::ContentKey(const Mesh& mesh) {
    // FNV-1a over the arrays and their lengths.
    std::uint64_t h = 1469598103934665603ull;
    const auto bytes = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    const auto array = [&](const auto& v) {
        const std::uint64_t n = v.size();
        bytes(&n, sizeof n);
        if (!v.empty()) bytes(v.data(), v.size() * sizeof(v[0]));
    };
    array(mesh.positions);
    array(mesh.normals);
    array(mesh.uvs);
    array(mesh.colors);
    array(mesh.indices);
    const std::uint64_t subMeshes = mesh.subMeshes.size();
    bytes(&subMeshes, sizeof subMeshes);
    for (const Mesh::SubMesh& s : mesh.subMeshes) {
        bytes(&s.start, sizeof s.start);
        bytes(&s.count, sizeof s.count);
    }
    return h;
}

GlMeshCache::Entry GlMeshCache::Make(GLuint instanceBuffer) {
    Entry entry;
    glGenVertexArrays(1, &entry.vao);
    glGenBuffers(1, &entry.vertices);
    glGenBuffers(1, &entry.indices);
    glBindVertexArray(entry.vao);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertices);
    constexpr GLsizei stride = sizeof(float) * kFloatsPerVertex;
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 6));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 8));
    BindInstanceAttributes(instanceBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
    glBindVertexArray(0);
    return entry;
}

const GlMeshCache::Entry* GlMeshCache::Get(const Mesh& mesh, GLuint instanceBuffer, std::int64_t frame) {
    if (mesh.positions.empty() || mesh.indices.empty()) return nullptr;
    auto [it, added] = m_Links.try_emplace(mesh.InstanceId());
    Link& link = it->second;
    if (added) {
        auto [shared, made] = m_Shared.try_emplace(ContentKey(mesh));
        if (made) {
            shared->second = Make(instanceBuffer);
            shared->second.shared = true;
            Upload(mesh, shared->second);
        }
        link.entry = &shared->second;
        link.revision = mesh.Revision();
    } else if (link.revision != mesh.Revision()) {
        // It changes: from now on it has a copy of its own, so the others keep theirs.
        auto [own, made] = m_Own.try_emplace(mesh.InstanceId());
        if (made) own->second = Make(instanceBuffer);
        Upload(mesh, own->second);
        link.entry = &own->second;
        link.revision = mesh.Revision();
    }
    link.lastUsed = frame;
    link.entry->lastUsed = frame;
    return link.entry;
}

void GlMeshCache::Upload(const Mesh& mesh, Entry& entry) {
    const std::size_t n = mesh.positions.size();
    m_Scratch.resize(n * kFloatsPerVertex);
    const bool hasNormals = mesh.normals.size() == n;
    const bool hasUvs = mesh.uvs.size() == n;
    const bool hasColors = mesh.colors.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &m_Scratch[i * kFloatsPerVertex];
        const Vector3& p = mesh.positions[i];
        const Vector3 normal = hasNormals ? mesh.normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = hasUvs ? mesh.uvs[i] : Vector2(0, 0);
        const Color c = hasColors ? mesh.colors[i] : Color::white;
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v[3] = normal.x, v[4] = normal.y, v[5] = normal.z;
        v[6] = uv.x, v[7] = uv.y;
        v[8] = c.r, v[9] = c.g, v[10] = c.b, v[11] = c.a;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Scratch.size() * sizeof(float)), m_Scratch.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    entry.revision = mesh.Revision();
    entry.indexCount = static_cast<GLsizei>(mesh.indices.size());
    ++m_Uploads;
}

void GlMeshCache::Free(const Entry& entry) {
    glDeleteVertexArrays(1, &entry.vao);
    glDeleteBuffers(1, &entry.vertices);
    glDeleteBuffers(1, &entry.indices);
}

void GlMeshCache::Evict(std::int64_t frame, std::int64_t maxAge) {
    // A copy is used at least as recently as every mesh linked to it, so links go first.
    std::erase_if(m_Links, [&](const auto& pair) { return frame - pair.second.lastUsed > maxAge; });
    const auto old = [&](const auto& pair) {
        if (frame - pair.second.lastUsed <= maxAge) return false;
        Free(pair.second);
        return true;
    };
    std::erase_if(m_Own, old);
    std::erase_if(m_Shared, old);
}

void GlMeshCache::Release() {
    for (auto& [id, entry] : m_Shared) Free(entry);
    for (auto& [id, entry] : m_Own) Free(entry);
    m_Shared.clear();
    m_Own.clear();
    m_Links.clear();
}

}  // namespace engine::gl
