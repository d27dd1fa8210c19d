#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "flow/audio/AudioSettings.h"
#include "framework/singleton/AbstractSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace Korvane::Runner {

enum class SoundID : std::int32_t { None = 0, CoinSound = 1, KeySound = 2, ButtonSound = 3, MenuMusic = 4 };

// Music and sound effects: one music source and one source for overlapping one-shots, with a
// minimum interval between effects.
class AudioManager final : public Korvane::Core::AbstractSingleton<AudioManager> {
public:
    struct SoundIDClipPair {
        SoundID m_SoundID = SoundID::None;
        engine::Ref<engine::AudioClip> m_AudioClip;
        static const engine::FieldList& SerializedFields();
    };

    engine::Ref<engine::AudioSource> m_MusicSource;
    engine::Ref<engine::AudioSource> m_EffectSource;
    float m_MinSoundInterval = 0.1f;
    std::vector<SoundIDClipPair> m_Sounds;

    void PlayMusic(SoundID soundID, bool looping);
    void PlayMusic(engine::AudioClip* clip, bool looping);
    void StopMusic();
    void PlayEffect(SoundID soundID);
    void PlayEffect(engine::AudioClip* clip);

    bool EnableMusic() const { return m_AudioSettings.EnableMusic; }
    void SetEnableMusic(bool value);
    bool EnableSfx() const { return m_AudioSettings.EnableSfx; }
    void SetEnableSfx(bool value);
    float MasterVolume() const { return m_AudioSettings.MasterVolume; }
    void SetMasterVolume(float value);

protected:
    void Start() override;

private:
    engine::AudioClip* ClipOf(SoundID soundID) const;

    float m_LastSoundPlayTime = 0;
    std::map<SoundID, engine::Ref<engine::AudioClip>> m_Clips;
    Korvane::Core::AudioSettings m_AudioSettings;
};

}  // namespace Korvane::Runner

CROWDBUS_ENUM(Korvane::Runner::SoundID, {"None", Korvane::Runner::SoundID::None},
              {"CoinSound", Korvane::Runner::SoundID::CoinSound}, {"KeySound", Korvane::Runner::SoundID::KeySound},
              {"ButtonSound", Korvane::Runner::SoundID::ButtonSound},
              {"MenuMusic", Korvane::Runner::SoundID::MenuMusic})
