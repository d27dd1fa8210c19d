#include "platform/ui/SpriteSheet.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine::ui {

const FieldList& SpriteSheet::Frame::SerializedFields() {
    static const FieldList fields{MakeField<Frame>("name", &Frame::name),
                                  MakeField<Frame>("rect", &Frame::rect)};
    return fields;
}

const SpriteSheet::Frame* SpriteSheet::Get(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= sprites.size()) return nullptr;
    return &sprites[static_cast<std::size_t>(index)];
}

int SpriteSheet::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i].name == name) return static_cast<int>(i);
    return -1;
}

void SpriteSheet::OnLoaded() {
    if (texture.empty()) Log::Error("Sprite sheet '" + ResourcePath() + "' names no texture");
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        Log::Error("Sprite sheet '" + ResourcePath() + "' has a scale that is not positive; using 1");
        scale = 1.0f;
    }
    for (Frame& f : sprites) {
        if (f.rect.z < 0 || f.rect.w < 0) {
            Log::Error("Sprite sheet '" + ResourcePath() + "': sprite '" + f.name + "' has a negative size");
            f.rect = Vector4(0.0f);
        }
    }
}

FieldList SpriteSheet::ContentFields() {
    return {CROWDBUS_FIELD(SpriteSheet, texture), CROWDBUS_FIELD(SpriteSheet, sprites),
            CROWDBUS_FIELD(SpriteSheet, scale)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_ASSET(engine::ui::SpriteSheet, engine::ui::SpriteSheet::ContentFields())
