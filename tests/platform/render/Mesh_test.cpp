#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Primitives.h"

using engine::Mesh;
using engine::Vector3;

namespace {
class MeshTest : public rendertest::RenderTest {};
}  // namespace

TEST_F(MeshTest, RecalculatedNormalsWeighFacesByAreaAndReuseTheirStorage) {
    Mesh mesh;
    // Two triangles sharing vertex 0: a big one facing +Y and a small one facing -Z.
    mesh.positions = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.indices = {0, 1, 2, 0, 3, 4};
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals.size(), 5u);
    EXPECT_EQ(mesh.normals[1], Vector3(0, 1, 0));
    EXPECT_EQ(mesh.normals[3], Vector3(0, 0, -1));
    EXPECT_GT(mesh.normals[0].y, 0.99f);
    EXPECT_NEAR(glm::length(mesh.normals[0]), 1.0f, 1e-6f);

    const Vector3* storage = mesh.normals.data();
    mesh.positions[1].x = 1;
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.normals.data(), storage);
}

TEST_F(MeshTest, ValidateNamesWhatDisagrees) {
    struct Case {
        const char* name;
        void (*breakIt)(Mesh&);
        const char* expected;
    };
    const Case cases[] = {
        {"normals", [](Mesh& m) { m.normals.pop_back(); }, "normals"},
        {"uvs", [](Mesh& m) { m.uvs.resize(2); }, "uvs"},
        {"colors", [](Mesh& m) { m.colors.resize(1); }, "colors"},
        {"index count", [](Mesh& m) { m.indices.pop_back(); }, "multiple of 3"},
        {"index range", [](Mesh& m) { m.indices[4] = 99; }, "past the last vertex"},
        {"sub-mesh range",
         [](Mesh& m) {
             m.subMeshes = {{0, 6}, {6, 36}};
         },
         "sub-mesh 1"},
    };
    for (const Case& c : cases) {
        auto mesh = engine::Primitives::Box({1, 1, 1});
        ASSERT_EQ(mesh->Validate(), "");
        c.breakIt(*mesh);
        EXPECT_NE(mesh->Validate().find(c.expected), std::string::npos) << c.name << ": " << mesh->Validate();
    }
}

TEST_F(MeshTest, SubMeshesSplitTheIndexList) {
    auto mesh = engine::Primitives::Box({1, 1, 1});
    EXPECT_EQ(mesh->SubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).count, 36u);
    mesh->subMeshes = {{0, 12}, {12, 24}};
    EXPECT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetSubMesh(1).start, 12u);
    EXPECT_EQ(mesh->GetSubMesh(1).count, 24u);
    EXPECT_EQ(mesh->GetSubMesh(2).count, 0u);
    EXPECT_EQ(mesh->GetSubMesh(-1).count, 0u);
}

TEST_F(MeshTest, WideIndicesAreNeededPastSixtyFiveThousandVertices) {
    Mesh mesh;
    mesh.positions.resize(65535);
    EXPECT_FALSE(mesh.NeedsWideIndices());
    mesh.positions.resize(65536);
    EXPECT_TRUE(mesh.NeedsWideIndices());
}

TEST_F(MeshTest, CloneIsIndependentAndRevisionMovesOnChange) {
    auto box = engine::Primitives::Box({1, 2, 3});
    const auto before = box->Revision();
    const auto copy = box->Clone();
    copy->positions[0] = Vector3(9, 9, 9);
    EXPECT_NE(box->positions[0], copy->positions[0]);
    EXPECT_EQ(copy->indices, box->indices);
    box->MarkChanged();
    EXPECT_GT(box->Revision(), before);
}

TEST_F(MeshTest, LoadsFromContentWithComputedNormalsAndBounds) {
    const Mesh* mesh = engine::Resources::Load<Mesh>("Meshes/Ramp");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 4u);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    ASSERT_EQ(mesh->normals.size(), 4u);
    for (const Vector3& n : mesh->normals) EXPECT_EQ(n, Vector3(0, 1, 0));
    EXPECT_EQ(mesh->bounds.min(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->bounds.max(), Vector3(1, 0, 2));
    EXPECT_EQ(mesh->uvs[3], engine::Vector2(1, 1));
}

TEST_F(MeshTest, ABrokenMeshFileLogsWhatIsWrongAndDrawsNothing) {
    engine::LogCapture capture;
    const Mesh* mesh = engine::Resources::Load<Mesh>("Meshes/Broken");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "Meshes/Broken: the mesh index 2 is 7, past the last vertex"));
    EXPECT_TRUE(mesh->positions.empty());
    EXPECT_TRUE(mesh->indices.empty());
}
