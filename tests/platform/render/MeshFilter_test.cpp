#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshRenderer.h"

using engine::Mesh;
using engine::MeshFilter;
using engine::Vector3;

namespace {

class MeshFilterTest : public rendertest::RenderTest {
protected:
    static engine::GameObject* Template(const char* json) {
        return engine::Resources::TemplateFromJson(nlohmann::json::parse(json), "filter.json");
    }
};

}  // namespace

TEST_F(MeshFilterTest, APrimitiveFromContentIsBuiltWithItsParameters) {
    engine::GameObject* root = Template(R"({"name": "Wheel", "components": [
        {"type": "engine::MeshFilter", "primitive": "Cylinder", "size": [0.8, 0.3, 0.8], "segments": 10}]})");
    ASSERT_NE(root, nullptr);
    engine::GameObject* wheel = engine::Instantiate(*root);
    const Mesh* mesh = wheel->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 4u * 10u + 4u);
    EXPECT_NEAR(mesh->bounds.max().x, 0.4f, 1e-6f);
    EXPECT_NEAR(mesh->bounds.max().y, 0.15f, 1e-6f);
}

TEST_F(MeshFilterTest, AReferencedMeshIsSharedAndWritingCopiesItFirst) {
    engine::GameObject* root = Template(R"({"name": "Ramp", "components": [
        {"type": "engine::MeshFilter", "mesh": "asset:Meshes/Ramp", "primitive": "Box"}]})");
    ASSERT_NE(root, nullptr);
    const Mesh* asset = engine::Resources::Load<Mesh>("Meshes/Ramp");
    engine::GameObject* a = engine::Instantiate(*root);
    engine::GameObject* b = engine::Instantiate(*root);
    auto* filterA = a->GetComponent<MeshFilter>();
    // The mesh wins over the primitive.
    EXPECT_EQ(filterA->sharedMesh(), asset);
    EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh(), asset);

    Mesh* own = filterA->mesh();
    ASSERT_NE(own, asset);
    own->positions[0] = Vector3(0, 5, 0);
    EXPECT_EQ(asset->positions[0], Vector3(0, 0, 0));
    EXPECT_EQ(filterA->sharedMesh(), own);
    EXPECT_EQ(filterA->mesh(), own);
    EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh(), asset);
}

TEST_F(MeshFilterTest, ACopiedObjectKeepsTheMeshItsFilterOwns) {
    engine::GameObject* original = engine::GameObject::Create("Made");
    auto* filter = original->AddComponent<MeshFilter>();
    auto made = engine::Primitives::Quad({2, 2});
    made->positions[0].z = 1;
    filter->SetMesh(std::move(made));

    engine::GameObject* copy = engine::Instantiate(*original);
    Mesh* copied = copy->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, filter->sharedMesh());
    EXPECT_EQ(copied->positions[0].z, 1.0f);
    engine::DestroyImmediate(original);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh()->VertexCount(), 4u);
}

TEST_F(MeshFilterTest, SwitchingSourcesDropsTheOwnedMesh) {
    engine::GameObject* object = engine::GameObject::Create("Switch");
    auto* filter = object->AddComponent<MeshFilter>();
    EXPECT_EQ(filter->sharedMesh(), nullptr);
    filter->SetPrimitive(engine::PrimitiveType::Sphere);
    engine::Ref<Mesh> sphere = filter->sharedMesh();
    ASSERT_TRUE(sphere);
    Mesh* ramp = engine::Resources::Load<Mesh>("Meshes/Ramp");
    filter->SetSharedMesh(ramp);
    EXPECT_FALSE(sphere);
    EXPECT_EQ(filter->sharedMesh(), ramp);
    EXPECT_EQ(filter->primitive(), engine::PrimitiveType::None);
}

TEST_F(MeshFilterTest, AnUnknownPrimitiveIsAContentError) {
    engine::LogCapture capture;
    EXPECT_EQ(Template(R"({"components": [{"type": "engine::MeshFilter", "primitive": "Teapot"}]})"),
              nullptr);
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "/components/0/primitive: unknown value \"Teapot\""));
}

TEST_F(MeshFilterTest, RendererBoundsAreInWorldSpace) {
    engine::GameObject* object = engine::GameObject::Create("Crate");
    object->AddComponent<MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box, {.size = {2, 2, 4}});
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    object->transform().SetPosition({10, 0, 0});
    object->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    object->transform().SetLocalScale({1, 3, 1});
    const engine::Bounds b = renderer->bounds();
    // Turned a quarter about Y: the 4-long side now lies along X.
    EXPECT_NEAR(b.min().x, 8.0f, 1e-5f);
    EXPECT_NEAR(b.max().x, 12.0f, 1e-5f);
    EXPECT_NEAR(b.max().y, 3.0f, 1e-5f);
    EXPECT_NEAR(b.max().z, 1.0f, 1e-5f);
    EXPECT_FALSE(renderer->IsVisible()) << "no material";
}
