#include "fx/art/ArtSceneManager.h"

#include "platform/core/Fields.h"
#include "platform/render/RenderSettings.h"

void ArtSceneManager::UpdateArtScene() {
    engine::RenderSettings::SetSkybox(sky.Get());
    engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    engine::RenderSettings::SetAmbientLight(RenderColor);
}

CROWDBUS_REGISTER_COMPONENT(ArtSceneManager, CROWDBUS_FIELD(ArtSceneManager, sky),
                            CROWDBUS_FIELD(ArtSceneManager, RenderColor))
