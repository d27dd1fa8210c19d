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
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 16));
    glVertexAttribDivisor(kInstanceColor, 1);
}

}  // namespace

const GlMeshCache::Entry* GlMeshCache::Get(const Mesh& mesh, GLuint instanceBuffer, std::int64_t frame) {
    if (mesh.positions.empty() || mesh.indices.empty()) return nullptr;
    auto [it, added] = m_Entries.try_emplace(mesh.InstanceId());
    Entry& entry = it->second;
    if (added) {
        glGenVertexArrays(1, &entry.vao);
        glGenBuffers(1, &entry.vertices);
        glGenBuffers(1, &entry.indices);
        glBindVertexArray(entry.vao);
        glBindBuffer(GL_ARRAY_BUFFER, entry.vertices);
        constexpr GLsizei stride = sizeof(float) * kFloatsPerVertex;
        glEnableVertexAttribArray(kPosition);
        glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(kNormal);
        glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 3));
        glEnableVertexAttribArray(kUv);
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 6));
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 8));
        BindInstanceAttributes(instanceBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
        glBindVertexArray(0);
        Upload(mesh, entry);
    } else if (entry.revision != mesh.Revision()) {
        Upload(mesh, entry);
    }
    entry.lastUsed = frame;
    return &entry;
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
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    entry.revision = mesh.Revision();
    entry.indexCount = static_cast<GLsizei>(mesh.indices.size());
    ++m_Uploads;
}

void GlMeshCache::Evict(std::int64_t frame, std::int64_t maxAge) {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        if (frame - it->second.lastUsed <= maxAge) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        it = m_Entries.erase(it);
    }
}

void GlMeshCache::Release() {
    for (auto& [id, entry] : m_Entries) {
        glDeleteVertexArrays(1, &entry.vao);
        glDeleteBuffers(1, &entry.vertices);
        glDeleteBuffers(1, &entry.indices);
    }
    m_Entries.clear();
}

}  // namespace engine::gl
