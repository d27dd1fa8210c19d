#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"

namespace engine {
namespace {

struct State {
    Ref<Material> skybox;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientLight{0.6f, 0.6f, 0.6f, 1.0f};
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
};

State& Settings() {
    static State state;
    return state;
}

float NonNegative(float value) {
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

}  // namespace

Material* RenderSettings::skybox() {
    return Settings().skybox.Get();
}
void RenderSettings::SetSkybox(Material* material) {
    Settings().skybox = material;
}

Color RenderSettings::SkyTopColor() {
    const Material* sky = skybox();
    return sky != nullptr ? sky->GetColor(kSkyTopColor, kDefaultSkyTop) : kDefaultSkyTop;
}

Color RenderSettings::SkyBottomColor() {
    const Material* sky = skybox();
    return sky != nullptr ? sky->GetColor(kSkyBottomColor, kDefaultSkyBottom) : kDefaultSkyBottom;
}

AmbientMode RenderSettings::ambientMode() {
    return Settings().ambientMode;
}
void RenderSettings::SetAmbientMode(AmbientMode mode) {
    Settings().ambientMode = mode;
}
Color RenderSettings::ambientLight() {
    return Settings().ambientLight;
}
void RenderSettings::SetAmbientLight(const Color& color) {
    Settings().ambientLight = color;
}

Color RenderSettings::AmbientColor() {
    if (ambientMode() == AmbientMode::Flat) return ambientLight();
    return Color::Lerp(SkyTopColor(), SkyBottomColor(), 0.5f);
}

bool RenderSettings::fog() {
    return Settings().fog;
}
void RenderSettings::SetFog(bool enabled) {
    Settings().fog = enabled;
}
FogMode RenderSettings::fogMode() {
    return Settings().fogMode;
}
void RenderSettings::SetFogMode(FogMode mode) {
    Settings().fogMode = mode;
}
Color RenderSettings::fogColor() {
    return Settings().fogColor;
}
void RenderSettings::SetFogColor(const Color& color) {
    Settings().fogColor = color;
}
float RenderSettings::fogDensity() {
    return Settings().fogDensity;
}
void RenderSettings::SetFogDensity(float density) {
    Settings().fogDensity = NonNegative(density);
}
float RenderSettings::fogStartDistance() {
    return Settings().fogStart;
}
void RenderSettings::SetFogStartDistance(float distance) {
    Settings().fogStart = NonNegative(distance);
}
float RenderSettings::fogEndDistance() {
    return Settings().fogEnd;
}
void RenderSettings::SetFogEndDistance(float distance) {
    Settings().fogEnd = NonNegative(distance);
}

void RenderSettings::Reset() {
    Settings() = State{};
}

}  // namespace engine
