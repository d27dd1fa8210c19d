#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

// Plays clips through SDL2_mixer. Every voice is a mixer channel playing a decoded chunk: the game's
// sounds are short and its one tune is small, so streaming buys nothing.
//
// Nothing is opened until Open() is called, so a headless run that never asks stays silent and
// touches no device. When there is no device (or Open() was never called) every Play returns -1 and
// the game goes on without sound; Open() says why in one warning line.
//
// Voices are numbered independently of channels: a voice that ended never names the sound that
// took its channel afterwards, so a late Stop cannot cut someone else's sound.
//
// Volumes handed to Play/SetVolume already carry the listener volume of that moment; Update()
// rescales the running voices when the listener volume changes later. Main thread only.
class MixerAudioBackend final : public AudioBackend {
public:
    MixerAudioBackend() = default;
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // Opens the audio device; true when sound can play. Calling it again while open does nothing.
    bool Open();
    // Stops every voice, frees the decoded clips and closes the device.
    void Close();
    bool IsOpen() const { return m_Open; }

    int Play(const AudioClip& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetVolume(int voice, float volume) override;
    void Update() override;

    // Silences every voice, running or started later, without stopping any (pause, focus loss).
    void SetMuted(bool muted);
    bool Muted() const { return m_Muted; }

    // Decodes a clip ahead of its first Play; false (with a warning) when it cannot be read.
    bool Preload(const AudioClip& clip);

    // The volume a voice is playing at now, 0..1 (listener and mute applied); -1 for no voice.
    float VoiceVolume(int voice) const;
    int ChannelCount() const { return static_cast<int>(m_Channels.size()); }

private:
    struct Channel {
        int voice = -1;  // the voice that owns the channel; -1 when free
        float volume = 0;
        float listenerAtPlay = 1;
    };

    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int ChannelOf(int voice) const;
    float Applied(const Channel& channel) const;
    void ApplyVolume(int channel);
    bool GrowChannels();

    bool m_Open = false;
    bool m_Muted = false;
    float m_Listener = 1;
    int m_NextVoice = 0;
    std::vector<Channel> m_Channels;
    // Clips by file; a null entry is a file that failed, so it is reported once and not retried.
    std::unordered_map<std::string, Mix_Chunk*> m_Chunks;
};

}  // namespace engine
