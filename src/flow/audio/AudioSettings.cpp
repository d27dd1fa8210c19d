#include "flow/audio/AudioSettings.h"

namespace Korvane::Core {

const engine::FieldList& AudioSettings::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(AudioSettings, EnableMusic),
                                          CROWDBUS_FIELD(AudioSettings, EnableSfx),
                                          CROWDBUS_FIELD(AudioSettings, MasterVolume)};
    return fields;
}

}  // namespace Korvane::Core
