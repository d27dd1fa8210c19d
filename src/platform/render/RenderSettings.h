#pragma once

#include <string_view>

#include "platform/core/MathUtil.h"
#include "platform/render/AmbientMode.h"
#include "platform/render/FogMode.h"
#include "platform/render/Material.h"

namespace engine {

// Scene-wide lighting and sky, as the renderer reads them each frame.
//
// The sky is a gradient drawn behind everything: the skybox material's "_TopColor" straight up
// and "_BottomColor" at and below the horizon (shader "Skybox/Gradient", for example
// {"asset": "engine::Material", "shader": "Skybox/Gradient",
//  "colors": {"_TopColor": "#5FC4F5", "_BottomColor": "#FDE9C9"}}). Without a skybox the
// cameras clear to their background colour.
class RenderSettings {
public:
    static constexpr std::string_view kSkyTopColor = "_TopColor";
    static constexpr std::string_view kSkyBottomColor = "_BottomColor";
    static constexpr Color kDefaultSkyTop{0.37f, 0.77f, 0.96f, 1.0f};
    static constexpr Color kDefaultSkyBottom{0.99f, 0.91f, 0.79f, 1.0f};

    // Held by reference: a skybox that is destroyed reads as none.
    static Material* skybox();
    static void SetSkybox(Material* material);
    static Color SkyTopColor();
    static Color SkyBottomColor();

    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
    // The ambient colour the renderer applies, following ambientMode().
    static Color AmbientColor();

    static bool fog();
    static void SetFog(bool enabled);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static Color fogColor();
    static void SetFogColor(const Color& color);
    static float fogDensity();
    static void SetFogDensity(float density);
    static float fogStartDistance();
    static void SetFogStartDistance(float distance);
    static float fogEndDistance();
    static void SetFogEndDistance(float distance);

    // Back to the defaults (a new world's settings).
    static void Reset();
};

}  // namespace engine
