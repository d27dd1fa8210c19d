#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

// Plays clips: one current clip (music) and any number of overlapping one-shots (effects).
class AudioSource final : public Component {
public:
    Ref<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
    void SetMute(bool muted);

    // What was started on this source, for tests and the debug overlay.
    int PlayCount() const { return m_PlayCount; }
    int OneShotCount() const { return m_OneShots; }

protected:
    void Awake() override;
    void OnDisable() override { Stop(); }

private:
    float EffectiveVolume(float scale) const;
    int m_Voice = -1;
    int m_PlayCount = 0;
    int m_OneShots = 0;
};

}  // namespace engine
