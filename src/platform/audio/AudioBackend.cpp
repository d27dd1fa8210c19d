#include "platform/audio/AudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"

namespace engine {
namespace {
// The world's audio: the backend the application installed, else a silent one of its own.
struct AudioSlot {
    SilentAudioBackend silent;
    AudioBackend* installed = nullptr;
};
}  // namespace

AudioBackend& AudioBackend::Current() {
    AudioSlot& slot = World::Get().Service<AudioSlot>();
    return slot.installed != nullptr ? *slot.installed : slot.silent;
}

void AudioBackend::SetCurrent(AudioBackend* backend) {
    // A new world starts silent, so there is nothing to restore without one.
    if (backend == nullptr && !World::Exists()) return;
    World::Get().Service<AudioSlot>().installed = backend;
}

int SilentAudioBackend::Play(const AudioClip& clip, bool loop, float volume) {
    // The log is for tests; a long headless run keeps only the most recent calls.
    if (m_Played.size() >= 4096) m_Played.erase(m_Played.begin(), m_Played.begin() + 2048);
    m_Played.push_back({clip.ResourcePath(), loop, volume});
    // A one-shot "ends" at once: there is no clock to play it against.
    for (std::size_t i = 0; i < m_Voices.size(); ++i) {
        if (!m_Voices[i].playing) {
            m_Voices[i] = {loop, loop};
            return static_cast<int>(i);
        }
    }
    m_Voices.push_back({loop, loop});
    return static_cast<int>(m_Voices.size() - 1);
}

void SilentAudioBackend::Stop(int voice) {
    if (voice >= 0 && voice < static_cast<int>(m_Voices.size()))
        m_Voices[static_cast<std::size_t>(voice)].playing = false;
}

bool SilentAudioBackend::IsPlaying(int voice) const {
    return voice >= 0 && voice < static_cast<int>(m_Voices.size()) &&
           m_Voices[static_cast<std::size_t>(voice)].playing;
}

void SilentAudioBackend::SetVolume(int, float) {}

}  // namespace engine
