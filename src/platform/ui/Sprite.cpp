#include "platform/ui/Sprite.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine::ui {

void Sprite::OnLoaded() {
    // Content is outside input: a broken sprite is reported and drawn as nothing, never trusted.
    if (texture.empty()) Log::Error("Sprite '" + ResourcePath() + "' names no texture");
    if (rect.x < 0 || rect.y < 0 || rect.z < 0 || rect.w < 0) {
        Log::Error("Sprite '" + ResourcePath() + "' has a negative rect; using the whole texture");
        rect = Vector4(0.0f);
    }
    if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0) {
        Log::Error("Sprite '" + ResourcePath() + "' has a negative border; ignoring it");
        border = Vector4(0.0f);
    }
}

FieldList Sprite::ContentFields() {
    return {CROWDBUS_FIELD(Sprite, texture), CROWDBUS_FIELD(Sprite, rect), CROWDBUS_FIELD(Sprite, border)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_ASSET(engine::ui::Sprite, engine::ui::Sprite::ContentFields())
