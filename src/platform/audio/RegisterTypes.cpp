#include "platform/audio/RegisterTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"

namespace engine::audio {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<engine::AudioClip>(registry);
    engine::RegisterType<engine::AudioSource>(registry);
}

}  // namespace engine::audio
