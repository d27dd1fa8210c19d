#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"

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

// The current world's; without one the defaults read and there is nothing to set.
const State& Read() {
    static const State kDefaults{};
    return World::Exists() ? World::Get().Service<State>() : kDefaults;
}
State* Write() {
    return World::Exists() ? &World::Get().Service<State>() : nullptr;
}

float NonNegative(float value) {
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

}  // namespace

Material* RenderSettings::skybox() {
    return Read().skybox.Get();
}
void RenderSettings::SetSkybox(Material* material) {
    if (State* s = Write()) s->skybox = material;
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
    return Read().ambientMode;
}
void RenderSettings::SetAmbientMode(AmbientMode mode) {
    if (State* s = Write()) s->ambientMode = mode;
}
Color RenderSettings::ambientLight() {
    return Read().ambientLight;
}
void RenderSettings::SetAmbientLight(const Color& color) {
    if (State* s = Write()) s->ambientLight = color;
}

Color RenderSettings::AmbientColor() {
    if (ambientMode() == AmbientMode::Flat) return ambientLight();
    return Color::Lerp(SkyTopColor(), SkyBottomColor(), 0.5f);
}

bool RenderSettings::fog() {
    return Read().fog;
}
void RenderSettings::SetFog(bool enabled) {
    if (State* s = Write()) s->fog = enabled;
}
FogMode RenderSettings::fogMode() {
    return Read().fogMode;
}
void RenderSettings::SetFogMode(FogMode mode) {
    if (State* s = Write()) s->fogMode = mode;
}
Color RenderSettings::fogColor() {
    return Read().fogColor;
}
void RenderSettings::SetFogColor(const Color& color) {
    if (State* s = Write()) s->fogColor = color;
}
float RenderSettings::fogDensity() {
    return Read().fogDensity;
}
void RenderSettings::SetFogDensity(float density) {
    if (State* s = Write()) s->fogDensity = NonNegative(density);
}
float RenderSettings::fogStartDistance() {
    return Read().fogStart;
}
void RenderSettings::SetFogStartDistance(float distance) {
    if (State* s = Write()) s->fogStart = NonNegative(distance);
}
float RenderSettings::fogEndDistance() {
    return Read().fogEnd;
}
void RenderSettings::SetFogEndDistance(float distance) {
    if (State* s = Write()) s->fogEnd = NonNegative(distance);
}

void RenderSettings::Reset() {
    if (State* s = Write()) *s = State{};
}

}  // namespace engine
