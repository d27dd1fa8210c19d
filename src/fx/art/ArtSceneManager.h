#pragma once

#include "framework/singleton/MonoSingleton.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"

// The level's look: its sky and its flat ambient colour.
class ArtSceneManager : public MOLVE::Manager::MonoSingleton<ArtSceneManager> {
public:
    engine::Ref<engine::Material> sky;
    engine::Color RenderColor{0.6f, 0.6f, 0.6f, 1.0f};

    // Called when a level is loaded.
    void UpdateArtScene();
};
