/*
 * Checks that ArtSceneManager hands its sky material and ambient colour over to the global render
 * settings, and that the shipped prefab carries a sky with two different colours. The fixture
 * points resource loading at the test fixtures; the second case redirects it to the real assets.
 */
#include "fx/art/ArtSceneManager.h"

#include <gtest/gtest.h>

#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/RenderSettings.h"

namespace {

class ArtScene : public ::testing::Test {
protected:
    ArtScene() {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        engine::Resources::ClearCache();
        // Render settings are static and outlive a test, so they are reset on both sides of each
        // one.
        engine::RenderSettings::Reset();
    }
    ~ArtScene() override {
        engine::RenderSettings::Reset();
        engine::Paths::SetAssetsDirectory("");
    }
    engine::World world;
};

TEST_F(ArtScene, AppliesTheSkyAndAFlatAmbientColour) {
    auto* dusk = engine::Resources::Load<engine::Material>("Materials/Dusk");
    ASSERT_NE(dusk, nullptr);
    ArtSceneManager* art = ArtSceneManager::Instance();
    EXPECT_EQ(art->RenderColor, (engine::Color{0.6f, 0.6f, 0.6f, 1.0f}));
    art->sky = dusk;
    art->RenderColor = engine::Color{0.8f, 0.7f, 0.9f, 1.0f};
    art->UpdateArtScene();
    EXPECT_EQ(engine::RenderSettings::skybox(), dusk);
    EXPECT_EQ(engine::RenderSettings::ambientMode(), engine::AmbientMode::Flat);
    EXPECT_EQ(engine::RenderSettings::AmbientColor(), art->RenderColor);
    EXPECT_EQ(engine::RenderSettings::SkyTopColor(), dusk->GetColor("_TopColor"));
}

TEST_F(ArtScene, TheShippedTemplateGivesAGradientSky) {
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    // Without this a resource cached from the fixture directory could answer for the shipped one.
    engine::Resources::ClearCache();
    auto* art = engine::Resources::Load<ArtSceneManager>("Prefabs/ArtSceneManager");
    ASSERT_NE(art, nullptr);
    const engine::Material* sky = art->sky.Get();
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->HasProperty("_TopColor"));
    EXPECT_TRUE(sky->HasProperty("_BottomColor"));
    EXPECT_NE(sky->GetColor("_TopColor"), sky->GetColor("_BottomColor"));
}

}  // namespace
