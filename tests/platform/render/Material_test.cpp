#include "platform/render/Material.h"

#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using engine::Vector4;

namespace {

class MaterialTest : public rendertest::RenderTest {
protected:
    MeshRenderer* NewRenderer(const char* name, Material* material) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return renderer;
    }
};

}  // namespace

TEST_F(MaterialTest, LoadsEveryValueFromContent) {
    const Material* m = engine::Resources::Load<Material>("Materials/RoadLine");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, "Standard");
    EXPECT_EQ(m->texture, "Textures/RoadLine.png");
    EXPECT_EQ(m->textureOffset, engine::Vector2(0.25f, -0.5f));
    EXPECT_EQ(m->textureScale, engine::Vector2(1, 8));
    EXPECT_TRUE(m->transparent);
    EXPECT_EQ(m->emission, Color::FromHex("#336699", Color::black));
    EXPECT_FLOAT_EQ(m->GetFloat("_Slider"), 0.75f);
    EXPECT_EQ(m->GetColor("_Tint"), (Color{1, 0, 0, 1}));
    // Two-number vectors fill the rest with zeros.
    EXPECT_EQ(m->GetVector("_Center"), Vector4(0.5f, 0.25f, 0, 0));
    // "_Color" among the colours is the main colour; the tables are read after "color".
    EXPECT_EQ(m->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(engine::Resources::Load<Material>("Materials/RoadLine"), m);
}

TEST_F(MaterialTest, AMalformedPropertyIsAnErrorNamingFileAndPlace) {
    engine::LogCapture capture;
    EXPECT_EQ(engine::Resources::Load<Material>("Materials/BadVector"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "BadVector.json at /vectors/_Center: expected an array of 2 to 4 numbers"));
}

TEST_F(MaterialTest, NamedPropertiesKeepTheirValuesAndFallBackWhenMissing) {
    Material m;
    EXPECT_FALSE(m.HasProperty("_Slider"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Slider", -1.0f), -1.0f);
    EXPECT_EQ(m.GetColor("_Tint", Color::black), Color::black);
    m.SetFloat("_Slider", 0.3f);
    m.SetFloat("_Slider", 0.6f);
    m.SetVector("_Center", {1, 2, 3, 4});
    m.SetColor("_Color", Color{0.5f, 0.5f, 0.5f, 1});
    m.SetColor("_EmissionColor", Color{0.1f, 0.2f, 0.3f, 1});
    EXPECT_FLOAT_EQ(m.GetFloat("_Slider"), 0.6f);
    EXPECT_EQ(m.Floats().size(), 1u);
    EXPECT_EQ(m.GetVector("_Center"), Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(m.Colors().empty());
    EXPECT_TRUE(m.HasProperty("_Center"));
}

TEST_F(MaterialTest, WritingOneRenderersMaterialChangesNeitherTheAssetNorOtherRenderers) {
    Material* road = engine::Resources::Load<Material>("Materials/RoadLine");
    ASSERT_NE(road, nullptr);
    MeshRenderer* first = NewRenderer("First", road);
    MeshRenderer* second = NewRenderer("Second", road);
    const Color original = road->color;

    Material* own = first->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, road);
    EXPECT_EQ(own->texture, road->texture);
    EXPECT_FLOAT_EQ(own->GetFloat("_Slider"), 0.75f);
    own->color = Color::black;
    own->textureOffset.y -= 2.0f;
    own->SetFloat("_Slider", 0.1f);

    EXPECT_EQ(road->color, original);
    EXPECT_EQ(road->textureOffset, engine::Vector2(0.25f, -0.5f));
    EXPECT_FLOAT_EQ(road->GetFloat("_Slider"), 0.75f);
    EXPECT_EQ(second->sharedMaterial(), road);
    EXPECT_FALSE(second->HasInstance(0));
    // From now on the first renderer draws its copy, and asking again gives the same copy.
    EXPECT_EQ(first->sharedMaterial(), own);
    EXPECT_EQ(first->material(), own);
}

TEST_F(MaterialTest, ChangingTheSharedMaterialReachesEveryRendererWithoutACopy) {
    Material* road = engine::Resources::Load<Material>("Materials/Asphalt");
    MeshRenderer* first = NewRenderer("First", road);
    MeshRenderer* second = NewRenderer("Second", road);
    first->sharedMaterial()->color = Color::white;
    EXPECT_EQ(second->sharedMaterial()->color, Color::white);
    EXPECT_FALSE(first->HasInstance(0));
}

TEST_F(MaterialTest, ACopyGoesWithItsRendererOrWhenItsSlotIsReassigned) {
    Material* road = engine::Resources::Load<Material>("Materials/Asphalt");
    Material* grass = engine::Resources::Load<Material>("Materials/Grass");
    MeshRenderer* renderer = NewRenderer("Road", road);
    engine::Ref<Material> copy = renderer->material();
    ASSERT_TRUE(copy);
    renderer->SetSharedMaterial(grass);
    EXPECT_FALSE(copy);
    EXPECT_EQ(renderer->sharedMaterial(), grass);

    engine::Ref<Material> second = renderer->material();
    ASSERT_TRUE(second);
    engine::DestroyImmediate(&renderer->gameObject());
    EXPECT_FALSE(second);
    EXPECT_NE(engine::Resources::Load<Material>("Materials/Grass"), nullptr);
}

TEST_F(MaterialTest, EmptySlotsHaveNoMaterialToCopy) {
    engine::GameObject* object = engine::GameObject::Create("Bare");
    auto* renderer = object->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->material(), nullptr);
    EXPECT_EQ(renderer->GetSharedMaterial(3), nullptr);
    renderer->SetSharedMaterial(2, engine::Resources::Load<Material>("Materials/Grass"));
    EXPECT_EQ(renderer->MaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterial(1), nullptr);
    EXPECT_NE(renderer->GetMaterial(2), nullptr);
}

TEST_F(MaterialTest, ACopiedObjectDrawsLikeTheOriginalWithItsOwnMaterialCopy) {
    Material* road = engine::Resources::Load<Material>("Materials/RoadLine");
    MeshRenderer* original = NewRenderer("Line", road);
    original->material()->textureOffset = engine::Vector2(0, -3);

    engine::GameObject* copy = engine::Instantiate(original->gameObject());
    auto* copied = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->sharedMaterial(), nullptr);
    EXPECT_NE(copied->sharedMaterial(), original->sharedMaterial());
    EXPECT_EQ(copied->sharedMaterial()->textureOffset, engine::Vector2(0, -3));
    engine::DestroyImmediate(&original->gameObject());
    ASSERT_NE(copied->sharedMaterial(), nullptr);
    EXPECT_EQ(copied->sharedMaterial()->texture, "Textures/RoadLine.png");
}

TEST_F(MaterialTest, RenderersAuthoredInATemplateShareTheAsset) {
    engine::GameObject* root = engine::Resources::TemplateFromJson(nlohmann::json::parse(R"({
        "name": "Tile",
        "children": [
            {"name": "Road", "components": [
                {"type": "engine::MeshFilter", "primitive": "Plane", "size": [6, 0, 30]},
                {"type": "engine::MeshRenderer", "materials": ["asset:Materials/Asphalt", "res:Materials/RoadLine"]}]},
            {"name": "Verge", "components": [
                {"type": "engine::MeshFilter", "primitive": "Box"},
                {"type": "engine::MeshRenderer", "materials": ["asset:Materials/Asphalt"]}]}]})"),
                                                                   "tile.json");
    ASSERT_NE(root, nullptr);
    engine::GameObject* tile = engine::Instantiate(*root);
    auto* road = tile->transform().Find("Road")->gameObject().GetComponent<MeshRenderer>();
    auto* verge = tile->transform().Find("Verge")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_EQ(road->MaterialCount(), 2);
    EXPECT_EQ(road->GetSharedMaterial(1), engine::Resources::Load<Material>("Materials/RoadLine"));
    EXPECT_EQ(road->sharedMaterial(), verge->sharedMaterial());
    EXPECT_TRUE(road->IsVisible());
}
