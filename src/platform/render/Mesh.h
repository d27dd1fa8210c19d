#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Bounds.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine {

// Triangle geometry the renderer draws, in the mesh's own space. Made in code (see Primitives)
// or loaded as content:
//
//   {"asset": "engine::Mesh", "positions": [[0,0,0], [0,1,0], [1,0,0]], "indices": [0, 1, 2],
//    "uvs": [[0,0], [0,1], [1,0]], "colors": ["#FFCC00", "#FFCC00", "#FFCC00"]}
//
// Normals left out of a file are computed when it loads; bounds always are.
//
// Winding: seen from outside a face, cross(b - a, c - a) points along its outward normal, which on
// our left-handed view (+Z into the screen) is clockwise on screen. The renderer culls to match.
//
// The arrays are plain data: code that edits them calls RecalculateNormals / RecalculateBounds as
// needed and MarkChanged() so the renderer uploads the new data.
class Mesh final : public Asset {
public:
    // A range of `indices` drawn with one material.
    struct SubMesh {
        std::uint32_t start = 0;
        std::uint32_t count = 0;
        static const FieldList& SerializedFields();
    };

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // empty, or one per position
    std::vector<Vector2> uvs;            // empty, or one per position
    std::vector<Color> colors;           // empty (all white), or one per position
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<SubMesh> subMeshes;      // empty: one sub-mesh holding every index
    Bounds bounds;

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    // The index range of a sub-mesh; an empty range for an index out of range.
    SubMesh GetSubMesh(int index) const;
    // Past 65,535 vertices 16-bit indices cannot address every vertex.
    bool NeedsWideIndices() const { return positions.size() > 65535; }

    // Area-weighted face normals summed per vertex. Reuses the normals' storage: no allocation
    // once the mesh has had normals.
    void RecalculateNormals();
    void RecalculateBounds();
    // Gives every triangle its own three vertices and its face normal: the faceted look.
    void MakeFlatShaded();
    void Clear();

    // Empty when the arrays agree with each other; otherwise what is wrong with them.
    std::string Validate() const;

    void CopyFrom(const Mesh& other);
    std::unique_ptr<Mesh> Clone() const;

    // Moves on at every MarkChanged(); the renderer re-uploads a mesh whose revision moved.
    std::uint64_t Revision() const { return m_Revision; }
    void MarkChanged() { ++m_Revision; }

    void OnLoaded() override;

    static FieldList ContentFields();

private:
    std::uint64_t m_Revision = 0;
};

}  // namespace engine
