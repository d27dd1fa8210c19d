#pragma once

#include <memory>

#include "platform/core/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/PrimitiveType.h"

namespace engine {

// Procedural low-poly meshes, centred on the origin and filling `size` (full extents per axis).
// Round shapes stand along Y; a plane lies in XZ facing +Y; a quad stands in XY facing -Z (towards
// a camera looking along +Z). Counts are clamped to sane ranges (segments 3..256, rings 2..128,
// grid subdivisions 1..64, ico subdivisions 0..5) because they come from content.
class Primitives {
public:
    struct Shape {
        Vector3 size{1, 1, 1};
        int segments = 12;     // around round shapes
        int rings = 6;         // latitude bands of a sphere; a capsule gets half of them per end
        int subdivisions = 1;  // cells per edge of boxes and planes; subdivision levels of an ico sphere
        float radius = 0.1f;   // edge rounding of a rounded box
        bool flatShading = false;
    };

    // Null for PrimitiveType::None.
    static std::unique_ptr<Mesh> Build(PrimitiveType type, const Shape& shape);

    // Per-face normals (hard edges); each face's uvs span 0..1.
    static std::unique_ptr<Mesh> Box(const Vector3& size, int subdivisions = 1);
    // A box whose edges and corners are rounded with `radius`; the rounding is about as fine as a
    // cylinder of `segments`, the flat middle of each face has `subdivisions` cells per edge.
    static std::unique_ptr<Mesh> RoundedBox(const Vector3& size, float radius, int segments = 12,
                                            int subdivisions = 1);
    static std::unique_ptr<Mesh> Plane(const Vector2& size, int subdivisions = 1);
    static std::unique_ptr<Mesh> Quad(const Vector2& size);
    // Elliptic when size.x != size.z; smooth sides, flat caps.
    static std::unique_ptr<Mesh> Cylinder(const Vector3& size, int segments = 12, bool caps = true);
    static std::unique_ptr<Mesh> Cone(const Vector3& size, int segments = 12);
    // Latitude-longitude sphere (an ellipsoid for unequal sizes).
    static std::unique_ptr<Mesh> Sphere(const Vector3& size, int segments = 12, int rings = 6);
    // Subdivided icosahedron; looks best with flat shading.
    static std::unique_ptr<Mesh> IcoSphere(const Vector3& size, int subdivisions = 1);
    // Hemispheres of radius size.x / 2 (size.z / 2 across Z) joined by a cylinder, size.y tall;
    // shorter than its width it becomes a squashed sphere.
    static std::unique_ptr<Mesh> Capsule(const Vector3& size, int segments = 12, int rings = 6);
};

}  // namespace engine
