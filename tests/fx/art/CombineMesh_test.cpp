/*
 * Checks how CombineMesh merges the renderers at and below its object by material. The cases build
 * a small street from boxes, add the component, step the world once and then look at the merged
 * child, named after its material, and at what became of the sources. Merged sources are switched
 * off as whole objects unless that would take other things down with them, in which case only
 * their drawing stops.
 */
#include "fx/art/CombineMesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::Vector3;

namespace {

class Combine : public ::testing::Test {
protected:
    Combine() {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        engine::Resources::ClearCache();
        roof = engine::Resources::Load<Material>("Materials/Roof");
        glass = engine::Resources::Load<Material>("Materials/Glass");
        root = GameObject::Create("Street");
        // An offset and a turn on the root make a mix-up of world and local space show in the
        // vertex comparison.
        root->transform().SetPosition(Vector3(10, 0, 3));
        root->transform().SetRotation(engine::Quat::Euler(0, 30, 0));
    }
    ~Combine() override { engine::Paths::SetAssetsDirectory(""); }

    MeshRenderer* Piece(const char* name, Material* material, const Vector3& localPosition,
                        engine::Transform* parent) {
        GameObject* object = GameObject::Create(name, parent);
        object->transform().SetLocalPosition(localPosition);
        object->transform().SetLocalScale(Vector3(1, 2, 1));
        object->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // Every vertex of `renderer`'s mesh, in world space.
    static std::vector<Vector3> WorldVertices(const MeshRenderer& renderer) {
        std::vector<Vector3> out;
        for (const Vector3& p : renderer.filter()->sharedMesh()->positions)
            out.push_back(renderer.transform().TransformPoint(p));
        return out;
    }

    engine::World world;
    Material* roof = nullptr;
    Material* glass = nullptr;
    GameObject* root = nullptr;
};

TEST_F(Combine, ThreeSharingAMaterialMergeAndTheSingleOneIsLeftAlone) {
    ASSERT_NE(roof, nullptr);
    ASSERT_NE(glass, nullptr);
    std::vector<MeshRenderer*> sources{Piece("House1", roof, {0, 0, 0}, &root->transform()),
                                       Piece("Window", glass, {0, 1, 0}, &root->transform()),
                                       Piece("House2", roof, {3, 0, 0}, &root->transform())};
    GameObject* block = GameObject::Create("Block", &root->transform());
    // House3 sits one level deeper, so its place relative to the root needs both transforms: (0,
    // 0, 6) plus (-2, 0, 1) gives (-2, 0, 7).
    block->transform().SetLocalPosition({0, 0, 6});
    sources.push_back(Piece("House3", roof, {-2, 0, 1}, &block->transform()));

    // Taken before the step, while the sources are still in place, and in the order the merged
    // mesh is expected to append them, since the comparison below goes index by index.
    std::vector<Vector3> expected;
    for (MeshRenderer* r : {sources[0], sources[2], sources[3]})
        for (const Vector3& v : WorldVertices(*r)) expected.push_back(v);

    auto* combine = root->AddComponent<CombineMesh>();
    world.Step();

    // Both materials get an entry, but only Roof, with three renderers, yields a mesh; Glass has a
    // single renderer, which stays as it is.
    ASSERT_EQ(combine->materialMap.size(), 2u);
    EXPECT_EQ(combine->materialMap[0].material.Get(), roof);
    EXPECT_EQ(combine->materialMap[0].renderers.size(), 3u);
    EXPECT_EQ(combine->renderers.size(), 4u);
    ASSERT_EQ(combine->meshes.size(), 1u);

    engine::Transform* merged = root->transform().Find("Roof");
    ASSERT_NE(merged, nullptr);
    auto* renderer = merged->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), roof);
    // The filter must draw the very mesh the component keeps in its list, not a copy.
    EXPECT_EQ(renderer->filter()->sharedMesh(), combine->meshes[0].Get());
    EXPECT_TRUE(renderer->IsVisible());

    const std::vector<Vector3> actual = WorldVertices(*renderer);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(glm::distance(actual[i], expected[i]), 0, 1e-4f) << i;

    for (MeshRenderer* r : {sources[0], sources[2], sources[3]}) EXPECT_FALSE(r->gameObject().ActiveSelf());
    EXPECT_TRUE(sources[1]->gameObject().ActiveSelf());
    EXPECT_TRUE(sources[1]->IsVisible());
    EXPECT_EQ(root->transform().Find("Glass"), nullptr);
}

TEST_F(Combine, WithAColliderTheMergedObjectGetsABoxAroundItsMesh) {
    Piece("A", roof, {0, 0, 0}, &root->transform());
    Piece("B", roof, {4, 0, 0}, &root->transform());
    auto* combine = root->AddComponent<CombineMesh>();
    // Set after AddComponent and before the step, so the flag only counts if the merge waits for
    // the step.
    combine->addCollider = true;
    world.Step();
    engine::Transform* merged = root->transform().Find("Roof");
    ASSERT_NE(merged, nullptr);
    auto* box = merged->gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // Unit boxes at x = 0 and x = 4 span -0.5 to 4.5, which is 5 wide around 2; the height is the
    // y scale of 2.
    EXPECT_NEAR(box->Size().x, 5, 1e-4f);
    EXPECT_NEAR(box->Size().y, 2, 1e-4f);
    EXPECT_NEAR(box->Center().x, 2, 1e-4f);
}

TEST_F(Combine, ARendererWithSeveralMaterialsIsNotMerged) {
    MeshRenderer* a = Piece("A", roof, {0, 0, 0}, &root->transform());
    MeshRenderer* b = Piece("B", roof, {2, 0, 0}, &root->transform());
    MeshRenderer* twoTone = Piece("TwoTone", roof, {4, 0, 0}, &root->transform());
    // A second material slot is what rules this renderer out, though its first slot matches the
    // others.
    twoTone->SetSharedMaterial(1, glass);
    root->AddComponent<CombineMesh>();
    world.Step();
    EXPECT_FALSE(a->gameObject().ActiveSelf());
    EXPECT_FALSE(b->gameObject().ActiveSelf());
    EXPECT_TRUE(twoTone->gameObject().ActiveSelf());
    EXPECT_TRUE(twoTone->IsVisible());
}

// Base and Tower merge, but Lamp hangs below Base with another material. Deactivating Base would
// hide Lamp as well, so only Base's renderer is turned off, while Tower, with no children, is
// deactivated.
TEST_F(Combine, ASourceHoldingOtherObjectsKeepsThemAndOnlyStopsDrawing) {
    MeshRenderer* parent = Piece("Base", roof, {0, 0, 0}, &root->transform());
    MeshRenderer* other = Piece("Tower", roof, {0, 1, 0}, &parent->transform());
    MeshRenderer* lamp = Piece("Lamp", glass, {0, 2, 0}, &parent->transform());
    root->AddComponent<CombineMesh>();
    world.Step();
    EXPECT_TRUE(parent->gameObject().ActiveSelf());
    EXPECT_FALSE(parent->IsVisible());
    EXPECT_FALSE(other->gameObject().ActiveSelf());
    EXPECT_TRUE(lamp->IsVisible());
}

// The merged object is a child of the root, so deactivating the root would hide the result; here
// too only the renderer stops. The root's own box counts as one of two Roof sources, enough for a
// merge.
TEST_F(Combine, ARendererOnTheCombiningObjectItselfStopsDrawingWithoutHidingTheResult) {
    root->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box);
    auto* own = root->AddComponent<MeshRenderer>();
    own->SetSharedMaterial(roof);
    Piece("A", roof, {2, 0, 0}, &root->transform());
    root->AddComponent<CombineMesh>();
    world.Step();
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_FALSE(own->IsVisible());
    engine::Transform* merged = root->transform().Find("Roof");
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->gameObject().GetComponent<MeshRenderer>()->IsVisible());
}

}  // namespace
