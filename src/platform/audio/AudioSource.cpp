#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Fields.h"

namespace engine {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

float AudioSource::EffectiveVolume(float scale) const {
    return mute ? 0.0f : volume * scale * AudioListener::volume();
}

void AudioSource::Play() {
    AudioClip* c = clip.Get();
    if (c == nullptr) return;
    AudioBackend& backend = AudioBackend::Current();
    if (m_Voice >= 0) backend.Stop(m_Voice);
    m_Voice = backend.Play(*c, loop, EffectiveVolume(1));
    ++m_PlayCount;
}

void AudioSource::Stop() {
    if (m_Voice < 0) return;
    AudioBackend::Current().Stop(m_Voice);
    m_Voice = -1;
}

bool AudioSource::isPlaying() const {
    return m_Voice >= 0 && AudioBackend::Current().IsPlaying(m_Voice);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    ++m_OneShots;
    AudioBackend::Current().Play(oneShot, false, EffectiveVolume(volumeScale));
}

void AudioSource::SetMute(bool muted) {
    mute = muted;
    if (m_Voice >= 0) AudioBackend::Current().SetVolume(m_Voice, EffectiveVolume(1));
}

}  // namespace engine

CROWDBUS_REGISTER_ASSET(engine::AudioClip, CROWDBUS_FIELD(engine::AudioClip, file),
                        CROWDBUS_FIELD(engine::AudioClip, length))
CROWDBUS_REGISTER_COMPONENT(engine::AudioSource, CROWDBUS_FIELD(engine::AudioSource, clip),
                            CROWDBUS_FIELD(engine::AudioSource, loop),
                            CROWDBUS_FIELD(engine::AudioSource, mute),
                            CROWDBUS_FIELD(engine::AudioSource, volume),
                            CROWDBUS_FIELD(engine::AudioSource, playOnAwake))
