#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine {

const FieldList& Mesh::SubMesh::SerializedFields() {
    static const FieldList fields{CROWDBUS_FIELD(Mesh::SubMesh, start), CROWDBUS_FIELD(Mesh::SubMesh, count)};
    return fields;
}

Mesh::SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty())
        return index == 0 ? SubMesh{0, static_cast<std::uint32_t>(indices.size())} : SubMesh{};
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return SubMesh{};
    return subMeshes[static_cast<std::size_t>(index)];
}

void Mesh::RecalculateNormals() {
    normals.resize(positions.size());
    std::fill(normals.begin(), normals.end(), Vector3(0.0f));
    const std::size_t count = positions.size();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i];
        const std::uint32_t b = indices[i + 1];
        const std::uint32_t c = indices[i + 2];
        if (a >= count || b >= count || c >= count) continue;
        // Unnormalised: its length is twice the triangle's area, so big faces weigh more.
        const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals) {
        const float length = glm::length(n);
        n = length > 0.0f ? n / length : Vector3(0.0f, 1.0f, 0.0f);
    }
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    Vector3 lo = positions[0];
    Vector3 hi = positions[0];
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::MakeFlatShaded() {
    const bool hasUvs = uvs.size() == positions.size() && !uvs.empty();
    const bool hasColors = colors.size() == positions.size() && !colors.empty();
    std::vector<Vector3> flatPositions;
    std::vector<Vector2> flatUvs;
    std::vector<Color> flatColors;
    flatPositions.reserve(indices.size());
    if (hasUvs) flatUvs.reserve(indices.size());
    if (hasColors) flatColors.reserve(indices.size());
    for (const std::uint32_t index : indices) {
        flatPositions.push_back(positions[index]);
        if (hasUvs) flatUvs.push_back(uvs[index]);
        if (hasColors) flatColors.push_back(colors[index]);
    }
    positions = std::move(flatPositions);
    uvs = std::move(flatUvs);
    colors = std::move(flatColors);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
    RecalculateNormals();
    RecalculateBounds();
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    subMeshes.clear();
    bounds = Bounds{};
}

std::string Mesh::Validate() const {
    const std::size_t n = positions.size();
    if (!normals.empty() && normals.size() != n)
        return "has " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " positions";
    if (!uvs.empty() && uvs.size() != n)
        return "has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " positions";
    if (!colors.empty() && colors.size() != n)
        return "has " + std::to_string(colors.size()) + " colors for " + std::to_string(n) + " positions";
    if (indices.size() % 3 != 0)
        return "has " + std::to_string(indices.size()) + " indices, not a multiple of 3";
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                   ", past the last vertex";
    for (std::size_t i = 0; i < subMeshes.size(); ++i) {
        const SubMesh& s = subMeshes[i];
        if (s.start % 3 != 0 || s.count % 3 != 0 ||
            static_cast<std::size_t>(s.start) + s.count > indices.size())
            return "sub-mesh " + std::to_string(i) + " is not a whole range of triangles";
    }
    return {};
}

void Mesh::CopyFrom(const Mesh& other) {
    positions = other.positions;
    normals = other.normals;
    uvs = other.uvs;
    colors = other.colors;
    indices = other.indices;
    subMeshes = other.subMeshes;
    bounds = other.bounds;
    MarkChanged();
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->SetName(Name());
    copy->CopyFrom(*this);
    return copy;
}

void Mesh::OnLoaded() {
    if (const std::string problem = Validate(); !problem.empty()) {
        // Drawn as nothing rather than reading past the arrays.
        Log::Error(ResourcePath() + ": the mesh " + problem);
        Clear();
        return;
    }
    if (normals.empty() && !positions.empty()) RecalculateNormals();
    RecalculateBounds();
}

FieldList Mesh::ContentFields() {
    return {CROWDBUS_FIELD(Mesh, positions), CROWDBUS_FIELD(Mesh, normals), CROWDBUS_FIELD(Mesh, uvs),
            CROWDBUS_FIELD(Mesh, colors),    CROWDBUS_FIELD(Mesh, indices), CROWDBUS_FIELD(Mesh, subMeshes)};
}

}  // namespace engine

CROWDBUS_REGISTER_ASSET(engine::Mesh, engine::Mesh::ContentFields())
