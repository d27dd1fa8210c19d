#include "platform/render/Primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "platform/core/World.h"

using engine::Mesh;
using engine::Primitives;
using engine::PrimitiveType;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ClosedCase {
    std::string name;
    std::function<std::unique_ptr<Mesh>()> build;
    Vector3 halfExtents;
    double volume;           // of the shape the mesh approximates
    double volumeTolerance;  // relative; facets cut a little off round shapes
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

double RoundedBoxVolume(double a, double b, double c, double r) {
    const double x = a - 2 * r;
    const double y = b - 2 * r;
    const double z = c - 2 * r;
    return x * y * z + 2 * r * (x * y + y * z + x * z) + kPi * r * r * (x + y + z) +
           4.0 / 3.0 * kPi * r * r * r;
}

void ExpectConsistent(const Mesh& mesh) {
    EXPECT_EQ(mesh.Validate(), "");
    EXPECT_FALSE(mesh.positions.empty());
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_EQ(mesh.uvs.size(), mesh.positions.size());
    EXPECT_EQ(mesh.SubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).count, mesh.indices.size());
    for (const Vector3& n : mesh.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
    Vector3 lo = mesh.positions.front();
    Vector3 hi = lo;
    for (const Vector3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    EXPECT_NEAR(glm::distance(mesh.bounds.min(), lo), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(mesh.bounds.max(), hi), 0.0f, 1e-6f);
}

class ClosedPrimitiveTest : public ::testing::TestWithParam<ClosedCase> {
protected:
    engine::World world;  // meshes are engine objects
};

}  // namespace

TEST_P(ClosedPrimitiveTest, IsConsistentFacesOutwardAndFillsItsSize) {
    const ClosedCase& c = GetParam();
    const std::unique_ptr<Mesh> mesh = c.build();
    ASSERT_NE(mesh, nullptr);
    ExpectConsistent(*mesh);
    EXPECT_EQ(rendertest::FirstInwardTriangle(*mesh, Vector3(0.0f)), "");
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->bounds.max()[axis], c.halfExtents[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(mesh->bounds.min()[axis], -c.halfExtents[axis], 1e-5f) << "axis " << axis;
    }
    const double volume = rendertest::SignedVolume(*mesh);
    EXPECT_NEAR(volume, c.volume, c.volume * c.volumeTolerance);
    EXPECT_LE(volume, c.volume * (1.0 + 1e-5)) << "a faceted convex shape lies inside the round one";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedPrimitiveTest,
    ::testing::Values(ClosedCase{"Box",
                                 [] {
                                     return Primitives::Box({2, 3, 4});
                                 },
                                 {1, 1.5f, 2},
                                 24.0,
                                 1e-6},
                      ClosedCase{"SubdividedBox",
                                 [] {
                                     return Primitives::Box({2, 3, 4}, 3);
                                 },
                                 {1, 1.5f, 2},
                                 24.0,
                                 1e-6},
                      ClosedCase{"RoundedBox",
                                 [] {
                                     return Primitives::RoundedBox({2, 3, 4}, 0.5f, 12, 2);
                                 },
                                 {1, 1.5f, 2},
                                 RoundedBoxVolume(2, 3, 4, 0.5),
                                 0.01},
                      // A radius as large as the smallest half size leaves no flat middle on that axis.
                      ClosedCase{"RoundedBoxFullRadius",
                                 [] {
                                     return Primitives::RoundedBox({2, 3, 4}, 5.0f, 32);
                                 },
                                 {1, 1.5f, 2},
                                 RoundedBoxVolume(2, 3, 4, 1.0),
                                 0.01},
                      // 12 sides: the polygon's area is 6 r^2 sin 30 = 3.
                      ClosedCase{"Cylinder",
                                 [] {
                                     return Primitives::Cylinder({2, 3, 2}, 12);
                                 },
                                 {1, 1.5f, 1},
                                 9.0,
                                 1e-5},
                      ClosedCase{"EllipticCylinder",
                                 [] {
                                     return Primitives::Cylinder({2, 3, 4}, 12);
                                 },
                                 {1, 1.5f, 2},
                                 18.0,
                                 1e-5},
                      ClosedCase{"Cone",
                                 [] {
                                     return Primitives::Cone({2, 3, 2}, 12);
                                 },
                                 {1, 1.5f, 1},
                                 3.0,
                                 1e-5},
                      ClosedCase{"Sphere",
                                 [] {
                                     return Primitives::Sphere({2, 2, 2}, 12, 6);
                                 },
                                 {1, 1, 1},
                                 4.0 / 3.0 * kPi,
                                 0.15},
                      ClosedCase{"FineSphere",
                                 [] {
                                     return Primitives::Sphere({2, 2, 2}, 64, 32);
                                 },
                                 {1, 1, 1},
                                 4.0 / 3.0 * kPi,
                                 0.01},
                      ClosedCase{"Ellipsoid",
                                 [] {
                                     return Primitives::Sphere({2, 4, 6}, 32, 16);
                                 },
                                 {1, 2, 3},
                                 4.0 / 3.0 * kPi * 6,
                                 0.03},
                      ClosedCase{"Capsule",
                                 [] {
                                     return Primitives::Capsule({1, 3, 1}, 32, 16);
                                 },
                                 {0.5f, 1.5f, 0.5f},
                                 kPi * 0.25 * 2 + 4.0 / 3.0 * kPi * 0.125,
                                 0.02},
                      // Shorter than wide: the ends meet and it becomes a squashed sphere.
                      ClosedCase{"SquatCapsule",
                                 [] {
                                     return Primitives::Capsule({2, 1, 2}, 32, 16);
                                 },
                                 {1, 0.5f, 1},
                                 4.0 / 3.0 * kPi * 0.5,
                                 0.02}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return info.param.name; });

TEST(PrimitivesTest, BoxHasFourVerticesAndTwoTrianglesPerFaceWithHardEdges) {
    engine::World world;
    const auto box = Primitives::Box({1, 1, 1});
    EXPECT_EQ(box->VertexCount(), 24u);
    EXPECT_EQ(box->TriangleCount(), 12u);
    // Every normal is one of the six face directions.
    for (const Vector3& n : box->normals)
        EXPECT_FLOAT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f);
    const auto fine = Primitives::Box({1, 1, 1}, 4);
    EXPECT_EQ(fine->VertexCount(), 6u * 25u);
    EXPECT_EQ(fine->TriangleCount(), 6u * 32u);
}

TEST(PrimitivesTest, RoundCountsFollowSegmentsAndRings) {
    engine::World world;
    struct Case {
        const char* name;
        std::unique_ptr<Mesh> mesh;
        std::size_t vertices;
        std::size_t triangles;
    };
    // Rounds have segments + 1 columns (the seam repeats); caps add a centre and a rim each.
    Case cases[] = {
        {"cylinder", Primitives::Cylinder({1, 1, 1}, 10), 44, 40},
        {"open cylinder", Primitives::Cylinder({1, 1, 1}, 10, false), 22, 20},
        {"cone", Primitives::Cone({1, 1, 1}, 10), 32, 20},
        // 7 rings of 11; pole bands have one triangle per segment, the others two.
        {"sphere", Primitives::Sphere({1, 1, 1}, 10, 6), 77, 100},
        {"icosahedron", Primitives::IcoSphere({1, 1, 1}, 0), 12, 20},
        {"ico sphere", Primitives::IcoSphere({1, 1, 1}, 2), 162, 320},
        // Counts from content are clamped: 256 segments, 2 rings.
        {"sphere with clamped counts", Primitives::Sphere({1, 1, 1}, 100000, 1), 771, 512},
        {"cylinder with too few segments", Primitives::Cylinder({1, 1, 1}, 0), 16, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->VertexCount(), c.vertices) << c.name;
        EXPECT_EQ(c.mesh->TriangleCount(), c.triangles) << c.name;
        EXPECT_EQ(c.mesh->Validate(), "") << c.name;
    }
}

TEST(PrimitivesTest, IcoSphereVerticesLieOnTheSphere) {
    engine::World world;
    const auto mesh = Primitives::IcoSphere({3, 3, 3}, 3);
    ExpectConsistent(*mesh);
    EXPECT_EQ(rendertest::FirstInwardTriangle(*mesh, Vector3(0.0f)), "");
    for (const Vector3& p : mesh->positions) ASSERT_NEAR(glm::length(p), 1.5f, 1e-5f);
}

TEST(PrimitivesTest, FlatSurfacesFaceTheirDocumentedWay) {
    engine::World world;
    struct Case {
        const char* name;
        std::unique_ptr<Mesh> mesh;
        Vector3 normal;
        Vector3 half;
        std::size_t vertices;
    };
    Case cases[] = {
        {"plane", Primitives::Plane({2, 4}, 2), {0, 1, 0}, {1, 0, 2}, 9},
        {"quad", Primitives::Quad({2, 3}), {0, 0, -1}, {1, 1.5f, 0}, 4},
    };
    for (const Case& c : cases) {
        ExpectConsistent(*c.mesh);
        EXPECT_EQ(c.mesh->VertexCount(), c.vertices) << c.name;
        for (const Vector3& n : c.mesh->normals) EXPECT_EQ(n, c.normal) << c.name;
        for (std::size_t i = 0; i < c.mesh->indices.size(); i += 3) {
            const Vector3 a = c.mesh->positions[c.mesh->indices[i]];
            const Vector3 face = glm::cross(c.mesh->positions[c.mesh->indices[i + 1]] - a,
                                            c.mesh->positions[c.mesh->indices[i + 2]] - a);
            EXPECT_GT(glm::dot(face, c.normal), 0.0f) << c.name << " triangle " << i / 3;
        }
        EXPECT_EQ(c.mesh->bounds.max(), c.half) << c.name;
        EXPECT_EQ(c.mesh->bounds.min(), -c.half) << c.name;
    }
}

TEST(PrimitivesTest, TexturesReadLeftToRightSeenFromOutside) {
    engine::World world;
    // Left-handed view: standing outside a face and looking at it, u grows to the viewer's right,
    // which is cross(up, view direction).
    const auto box = Primitives::Box({2, 2, 2});
    for (std::size_t face = 0; face < 6; ++face) {
        const std::size_t first = face * 4;
        const Vector3 n = box->normals[first];
        const Vector3 up = std::abs(n.y) > 0.5f ? Vector3(0, 0, n.y) : Vector3(0, 1, 0);
        const Vector3 right = glm::cross(up, -n);
        const Vector3 du = box->positions[first + 1] - box->positions[first];
        const float dudu = box->uvs[first + 1].x - box->uvs[first].x;
        ASSERT_NE(dudu, 0.0f);
        EXPECT_GT(glm::dot(du, right) / dudu, 0.0f) << "face " << face;
    }
}

TEST(PrimitivesTest, FlatShadingGivesEveryTriangleItsFaceNormal) {
    engine::World world;
    engine::Primitives::Shape shape;
    shape.flatShading = true;
    const auto mesh = Primitives::Build(PrimitiveType::IcoSphere, shape);
    ExpectConsistent(*mesh);
    EXPECT_EQ(mesh->VertexCount(), mesh->indices.size());
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        const Vector3 a = mesh->positions[i];
        const Vector3 face =
            glm::normalize(glm::cross(mesh->positions[i + 1] - a, mesh->positions[i + 2] - a));
        for (std::size_t k = 0; k < 3; ++k) ASSERT_NEAR(glm::dot(mesh->normals[i + k], face), 1.0f, 1e-5f);
    }
}

TEST(PrimitivesTest, BuildNamesEveryPrimitiveAndNoneIsNothing) {
    engine::World world;
    EXPECT_EQ(Primitives::Build(PrimitiveType::None, {}), nullptr);
    for (const auto& [name, type] : engine::EnumNames<PrimitiveType>::Values()) {
        if (type == PrimitiveType::None) continue;
        const auto mesh = Primitives::Build(type, {});
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->Validate(), "") << name;
        EXPECT_GT(mesh->TriangleCount(), 0u) << name;
        // The default size is a unit cube, or a unit square for the flat ones.
        EXPECT_NEAR(
            glm::length(mesh->bounds.size()),
            type == PrimitiveType::Plane || type == PrimitiveType::Quad ? std::sqrt(2.0f) : std::sqrt(3.0f),
            0.35f)
            << name;
    }
}
