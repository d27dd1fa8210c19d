#include "platform/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/Light.h"

using engine::Color;
using engine::RenderSettings;

namespace {
class RenderSettingsTest : public rendertest::RenderTest {};
}  // namespace

TEST_F(RenderSettingsTest, TheSkyGradientComesFromTheSkyboxMaterial) {
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
    EXPECT_EQ(RenderSettings::SkyTopColor(), RenderSettings::kDefaultSkyTop);
    EXPECT_EQ(RenderSettings::SkyBottomColor(), RenderSettings::kDefaultSkyBottom);

    engine::Material* sky = engine::Resources::Load<engine::Material>("Materials/Sky");
    ASSERT_NE(sky, nullptr);
    RenderSettings::SetSkybox(sky);
    EXPECT_EQ(RenderSettings::skybox(), sky);
    EXPECT_EQ(RenderSettings::SkyTopColor(), Color::FromHex("#3366CC", Color::black));
    EXPECT_EQ(RenderSettings::SkyBottomColor(), Color::FromHex("#FFCC99", Color::black));
}

TEST_F(RenderSettingsTest, AmbientIsFlatWhenAskedOtherwiseFromTheSky) {
    auto sky = std::make_unique<engine::Material>();
    sky->SetColor(RenderSettings::kSkyTopColor, Color{0, 0, 1, 1});
    sky->SetColor(RenderSettings::kSkyBottomColor, Color{1, 1, 0, 1});
    RenderSettings::SetSkybox(sky.get());
    EXPECT_EQ(RenderSettings::AmbientColor(), (Color{0.5f, 0.5f, 0.5f, 1}));

    RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    RenderSettings::SetAmbientLight(Color{0.6f, 0.6f, 0.6f, 1});
    EXPECT_EQ(RenderSettings::AmbientColor(), (Color{0.6f, 0.6f, 0.6f, 1}));
}

TEST_F(RenderSettingsTest, ASkyboxThatGoesAwayReadsAsNone) {
    auto sky = std::make_unique<engine::Material>();
    sky->SetColor(RenderSettings::kSkyTopColor, Color::black);
    RenderSettings::SetSkybox(sky.get());
    sky.reset();
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
    EXPECT_EQ(RenderSettings::SkyTopColor(), RenderSettings::kDefaultSkyTop);
}

TEST_F(RenderSettingsTest, FogDistancesAndDensityStayNonNegative) {
    RenderSettings::SetFog(true);
    RenderSettings::SetFogDensity(-3);
    RenderSettings::SetFogStartDistance(20);
    RenderSettings::SetFogEndDistance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogDensity(), 0.0f);
    EXPECT_EQ(RenderSettings::fogStartDistance(), 20.0f);
    EXPECT_EQ(RenderSettings::fogEndDistance(), 0.0f);
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::ambientMode(), engine::AmbientMode::Skybox);
}

TEST_F(RenderSettingsTest, TheMainLightIsTheFirstActiveEnabledOne) {
    EXPECT_EQ(engine::Light::main(), nullptr);
    engine::GameObject* off = engine::GameObject::Create("Off");
    off->AddComponent<engine::Light>();
    off->SetActive(false);
    engine::GameObject* disabled = engine::GameObject::Create("Disabled");
    disabled->AddComponent<engine::Light>()->SetEnabled(false);
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    auto* light = sun->AddComponent<engine::Light>();
    engine::GameObject::Create("Moon")->AddComponent<engine::Light>();
    EXPECT_EQ(engine::Light::main(), light);

    sun->transform().SetRotation(engine::Quat::Euler(90, 0, 0));
    EXPECT_NEAR(light->Direction().y, -1.0f, 1e-5f);
}

TEST_F(RenderSettingsTest, ALightIsAuthoredWithColourAndIntensity) {
    engine::GameObject* root =
        engine::Resources::TemplateFromJson(nlohmann::json::parse(R"({"name": "Sun", "rotation": [50, -30, 0],
            "components": [{"type": "engine::Light", "color": "#FFF4E0", "intensity": 1.2}]})"),
                                            "sun.json");
    ASSERT_NE(root, nullptr);
    const auto* light = root->GetComponent<engine::Light>();
    EXPECT_EQ(light->color, Color::FromHex("#FFF4E0", Color::black));
    EXPECT_FLOAT_EQ(light->intensity, 1.2f);
}
