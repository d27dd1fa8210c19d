#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Mesh.h"
#include "platform/render/PrimitiveType.h"
#include "platform/render/Primitives.h"

namespace engine {

// The mesh an object draws (with a MeshRenderer beside it).
//
// Content names the mesh in one of two ways:
//   {"type": "engine::MeshFilter", "mesh": "asset:Meshes/BusBody"}          a mesh asset ("res:" works too)
//   {"type": "engine::MeshFilter", "primitive": "Cylinder", "size": [0.8, 0.3, 0.8], "segments": 10}
// When both are given, "mesh" wins. Primitives and what their parameters mean:
//   "Box"         size; subdivisions = cells per edge (more cells for deformed bodies)
//   "RoundedBox"  size; radius = edge rounding; segments = roundness; subdivisions = cells of the flat part
//   "Plane"       size x and z, lying flat facing up; subdivisions = cells per edge
//   "Quad"        size x and y, standing upright facing -Z
//   "Cylinder", "Cone"   size (y is the height); segments around
//   "Sphere"      size; segments around, rings from pole to pole
//   "IcoSphere"   size; subdivisions = refinement levels (0 is the plain icosahedron)
//   "Capsule"     size (y is the full height, x the diameter); segments around, rings for both ends
// "flatShading": true gives any of them the faceted look.
// Defaults: size [1, 1, 1], segments 12, rings 6, subdivisions 1, radius 0.1.
//
// A primitive is built on first use and belongs to this filter; so does the copy made by mesh().
class MeshFilter final : public Component {
public:
    // What is drawn: this filter's own mesh when it has one, else the referenced mesh (null if none).
    Mesh* sharedMesh();
    const Mesh* sharedMesh() const;
    // A mesh this filter owns and may change: a referenced mesh is copied first (once).
    Mesh* mesh();
    // Draws `mesh` (an asset or another owner's mesh) without owning it.
    void SetSharedMesh(Mesh* mesh);
    // Draws and owns a mesh made in code.
    void SetMesh(std::unique_ptr<Mesh> mesh);
    // Switches to a primitive; built on next use.
    void SetPrimitive(PrimitiveType type, const Primitives::Shape& shape = {});

    PrimitiveType primitive() const { return m_Primitive; }
    Primitives::Shape shape() const;

    static FieldList ContentFields();

private:
    friend class MeshFilterMeshField;
    void BuildPrimitiveIfNeeded() const;

    PrimitiveType m_Primitive = PrimitiveType::None;
    Vector3 m_Size{1, 1, 1};
    int m_Segments = 12;
    int m_Rings = 6;
    int m_Subdivisions = 1;
    float m_Radius = 0.1f;
    bool m_FlatShading = false;
    Ref<Mesh> m_Mesh;
    // Built from the fields on first use (templates and fresh copies never ran Awake); a copy of
    // the object gets a copy of it, so edits made through mesh() and code-made meshes carry over.
    mutable std::unique_ptr<Mesh> m_Owned;
    mutable bool m_PrimitiveBuilt = false;
};

}  // namespace engine
