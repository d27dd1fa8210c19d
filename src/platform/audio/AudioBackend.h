#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

// Where sound goes. The silent backend (headless runs and tests) only remembers what it was asked
// to do; the window build plays through SDL2_mixer behind the same interface.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip on a voice and returns the voice, or -1 when it could not start.
    virtual int Play(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Update() {}

    static AudioBackend& Current();
    static void SetCurrent(AudioBackend* backend);  // null restores the silent one
};

class SilentAudioBackend final : public AudioBackend {
public:
    struct Call {
        std::string clip;
        bool loop;
        float volume;
    };
    int Play(const AudioClip& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetVolume(int voice, float volume) override;

    const std::vector<Call>& Played() const { return m_Played; }
    void ClearLog() { m_Played.clear(); }

private:
    struct Voice {
        bool playing = false;
        bool loop = false;
    };
    std::vector<Voice> m_Voices;
    std::vector<Call> m_Played;
};

}  // namespace engine
