#pragma once

#include "platform/core/Fields.h"

namespace Korvane::Core {

struct AudioSettings {
    bool EnableMusic = true;
    bool EnableSfx = true;
    float MasterVolume = 0.25f;
    // In this order: the stored JSON text follows it.
    static const engine::FieldList& SerializedFields();
};

}  // namespace Korvane::Core
