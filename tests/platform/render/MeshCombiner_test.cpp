#include "platform/render/MeshCombiner.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <span>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

using engine::Material;
using engine::Mesh;
using engine::MeshCombiner;
using engine::MeshRenderer;
using engine::Vector3;

namespace {

class MeshCombinerTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        asphalt = engine::Resources::Load<Material>("Materials/Asphalt");
        grass = engine::Resources::Load<Material>("Materials/Grass");
        ASSERT_NE(asphalt, nullptr);
        ASSERT_NE(grass, nullptr);
    }

    MeshRenderer* Piece(const char* name, Material* material, const Vector3& position,
                        const Vector3& size = {1, 1, 1}) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box, {.size = size});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(material);
        object->transform().SetPosition(position);
        return renderer;
    }

    Material* asphalt = nullptr;
    Material* grass = nullptr;
};

}  // namespace

TEST_F(MeshCombinerTest, TwoBoxesBecomeOneMeshInWorldSpace) {
    MeshRenderer* a = Piece("A", asphalt, {0, 0, 0});
    MeshRenderer* b = Piece("B", asphalt, {5, 1, 0}, {2, 2, 2});
    b->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    std::vector<MeshRenderer*> renderers{a, b};

    std::vector<MeshCombiner::Combined> merged = MeshCombiner::CombineByMaterial(renderers);
    ASSERT_EQ(merged.size(), 1u);
    const Mesh& mesh = *merged[0].mesh;
    EXPECT_EQ(merged[0].material.Get(), asphalt);
    EXPECT_EQ(merged[0].renderers.size(), 2u);
    EXPECT_EQ(mesh.Name(), "Asphalt");
    EXPECT_EQ(mesh.VertexCount(), 48u);
    EXPECT_EQ(mesh.TriangleCount(), 24u);
    EXPECT_EQ(mesh.SubMeshCount(), 1);
    EXPECT_EQ(mesh.Validate(), "");

    const Mesh& boxB = *b->filter()->sharedMesh();
    for (std::size_t i = 0; i < 24; ++i) {
        const Vector3 expected = b->transform().TransformPoint(boxB.positions[i]);
        ASSERT_NEAR(glm::distance(mesh.positions[24 + i], expected), 0.0f, 1e-5f) << i;
        const Vector3 normal = b->transform().TransformDirection(boxB.normals[i]);
        ASSERT_NEAR(glm::dot(mesh.normals[24 + i], normal), 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(mesh.positions[0], a->filter()->sharedMesh()->positions[0]);
    // The second box's triangles point at its own vertices.
    for (std::size_t i = 36; i < mesh.indices.size(); ++i) ASSERT_GE(mesh.indices[i], 24u);
    EXPECT_NEAR(mesh.bounds.min().x, -0.5f, 1e-5f);
    EXPECT_NEAR(mesh.bounds.max().x, 6.0f, 1e-5f);
    EXPECT_NEAR(mesh.bounds.max().y, 2.0f, 1e-5f);
}

TEST_F(MeshCombinerTest, MaterialsStayApartInOrderOfFirstAppearance) {
    std::vector<MeshRenderer*> renderers{
        Piece("Grass1", grass, {0, 0, 0}), Piece("Road1", asphalt, {1, 0, 0}),
        Piece("Grass2", grass, {2, 0, 0}), Piece("Road2", asphalt, {3, 0, 0}),
        Piece("Grass3", grass, {4, 0, 0})};
    const auto groups = MeshCombiner::GroupByMaterial(renderers);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material.Get(), grass);
    EXPECT_EQ(groups[1].material.Get(), asphalt);
    ASSERT_EQ(groups[0].renderers.size(), 3u);
    EXPECT_EQ(groups[0].renderers[2].Get(), renderers[4]);
    EXPECT_EQ(groups[1].renderers[0].Get(), renderers[1]);

    const auto merged = MeshCombiner::CombineByMaterial(renderers);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].mesh->VertexCount(), 72u);
    EXPECT_EQ(merged[1].mesh->VertexCount(), 48u);
    EXPECT_NEAR(merged[1].mesh->bounds.min().x, 0.5f, 1e-5f);
    EXPECT_NEAR(merged[1].mesh->bounds.max().x, 3.5f, 1e-5f);
}

TEST_F(MeshCombinerTest, RenderersThatCannotMergeFaithfullyAreLeftOut) {
    MeshRenderer* plain = Piece("Plain", asphalt, {0, 0, 0});
    MeshRenderer* twoMaterials = Piece("TwoMaterials", asphalt, {1, 0, 0});
    twoMaterials->SetSharedMaterial(1, grass);
    MeshRenderer* twoParts = Piece("TwoParts", asphalt, {2, 0, 0});
    twoParts->filter()->mesh()->subMeshes = {{0, 18}, {18, 18}};
    MeshRenderer* noMaterial = Piece("NoMaterial", nullptr, {3, 0, 0});
    MeshRenderer* noMesh = Piece("NoMesh", asphalt, {4, 0, 0});
    noMesh->filter()->SetPrimitive(engine::PrimitiveType::None);
    // A renderer with its own material copy no longer draws the shared one.
    MeshRenderer* own = Piece("Own", asphalt, {5, 0, 0});
    own->material()->color = engine::Color::black;

    EXPECT_TRUE(MeshCombiner::CanCombine(*plain));
    for (MeshRenderer* r : {twoMaterials, twoParts, noMaterial, noMesh})
        EXPECT_FALSE(MeshCombiner::CanCombine(*r)) << r->Name();
    std::vector<MeshRenderer*> renderers{plain, twoMaterials, twoParts, noMaterial, noMesh, own, nullptr};
    const auto groups = MeshCombiner::GroupByMaterial(renderers);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].renderers.size(), 1u);
    EXPECT_EQ(groups[0].renderers[0].Get(), plain);
    EXPECT_EQ(groups[1].material.Get(), own->sharedMaterial());
}

TEST_F(MeshCombinerTest, MirroredPiecesStillFaceOutward) {
    MeshRenderer* mirrored = Piece("Mirrored", asphalt, {0, 0, 0}, {2, 1, 1});
    mirrored->transform().SetLocalScale({-1, 1, 1});
    std::vector<MeshRenderer*> renderers{mirrored};
    const auto merged = MeshCombiner::CombineByMaterial(renderers);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(rendertest::FirstInwardTriangle(*merged[0].mesh, Vector3(0.0f)), "");
    EXPECT_NEAR(rendertest::SignedVolume(*merged[0].mesh), 2.0, 1e-5);
}

TEST_F(MeshCombinerTest, TheTargetSpaceCanBeAnObjectsOwn) {
    MeshRenderer* piece = Piece("Piece", asphalt, {10, 0, 0});
    const engine::Matrix4 worldToRoot =
        glm::inverse(glm::translate(engine::Matrix4(1.0f), Vector3(10, 0, 0)));
    std::vector<MeshRenderer*> renderers{piece};
    const auto merged = MeshCombiner::CombineByMaterial(renderers, worldToRoot);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_NEAR(merged[0].mesh->bounds.center.x, 0.0f, 1e-5f);
}

TEST_F(MeshCombinerTest, LargeMergesUseIndicesPastSixtyFiveThousand) {
    // Twenty planes of 64 x 64 cells: 4,225 vertices each, 84,500 in all.
    const auto plane = engine::Primitives::Plane({10, 10}, 64);
    ASSERT_EQ(plane->VertexCount(), 65u * 65u);
    std::vector<MeshCombiner::Instance> instances;
    instances.reserve(20);
    for (int i = 0; i < 20; ++i)
        instances.push_back(
            {plane.get(), glm::translate(engine::Matrix4(1.0f), Vector3(0, 0, 10.0f * static_cast<float>(i))),
             -1});
    const auto mesh = MeshCombiner::Combine(instances);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 20u * 4225u);
    EXPECT_TRUE(mesh->NeedsWideIndices());
    EXPECT_EQ(mesh->Validate(), "");
    // The last triangle belongs to the last plane, far past what 16 bits can address.
    const std::uint32_t last = mesh->indices.back();
    EXPECT_GT(last, 65535u);
    EXPECT_NEAR(mesh->positions[last].z, plane->positions[last - 19u * 4225u].z + 190.0f, 1e-4f);
}

TEST_F(MeshCombinerTest, OneSubMeshCanBeTakenAlone) {
    auto box = engine::Primitives::Box({1, 1, 1});
    box->subMeshes = {{0, 6}, {6, 30}};
    const MeshCombiner::Instance instance{box.get(), engine::Matrix4(1.0f), 0};
    const auto mesh = MeshCombiner::Combine(std::span<const MeshCombiner::Instance>(&instance, 1));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    EXPECT_EQ(MeshCombiner::Combine(std::span<const MeshCombiner::Instance>()), nullptr);
}
