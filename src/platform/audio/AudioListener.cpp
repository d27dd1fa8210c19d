#include "platform/audio/AudioListener.h"

#include "platform/core/World.h"

namespace engine {
namespace {
struct ListenerVolume {
    float value = 1;
};
}  // namespace

float AudioListener::volume() {
    if (!World::Exists()) return 1;
    const ListenerVolume* v = World::Get().Services().services.Find<ListenerVolume>();
    return v != nullptr ? v->value : 1;
}

void AudioListener::SetVolume(float volume) {
    if (!World::Exists()) return;  // every new world starts at full volume
    World::Get().Service<ListenerVolume>().value = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
}

}  // namespace engine
