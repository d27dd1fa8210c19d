#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "flow/audio/AudioSettings.h"
#include "framework/singleton/AbstractSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace Korvane::Runner {

enum class SoundID : std::int32_t {
    None = 0,
    CoinSound = 1,
    KeySound = 2,
    ButtonSound = 3,
    MenuMusic = 4,
    GateSound = 5,
    TrapSound = 6,
    WinSound = 7,
};

// Music and sound effects: one music source, one source for overlapping one-shots with a minimum
// interval between effects, and a background loop. The loop plays from the start and is audible
// while music is enabled and the settings panel's music switch is on; it is muted, not stopped,
// otherwise, so switching back on resumes it. Effects follow the stored "AudioSettings" record's
// EnableSfx.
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
    engine::Ref<engine::AudioSource> m_BackgroundSource;
    SoundID m_BackgroundMusic = SoundID::None;

    static constexpr const char* audioSettingsName = "AudioSettings";

    void PlayMusic(SoundID soundID, bool looping);
    void PlayMusic(engine::AudioClip* clip, bool looping);
    void StopMusic();
    void PlayEffect(SoundID soundID);
    void PlayEffect(engine::AudioClip* clip);
    // PlayEffect on the manager of the loaded scenes; nothing when there is none or it lists no
    // such sound (a scene built without the game's audio).
    static void PlayEffectIfLoaded(SoundID soundID);
    // Whether m_Sounds lists the sound (known once the manager has started).
    bool HasSound(SoundID soundID) const { return m_Clips.count(soundID) != 0; }

    // Mutes or unmutes the background loop after the music setting or the music switch changed.
    void RefreshBackgroundMusic();
    bool BackgroundAudible() const;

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
    bool MusicSwitchOn() const;
    void StartBackgroundMusic();

    float m_LastSoundPlayTime = 0;
    std::map<SoundID, engine::Ref<engine::AudioClip>> m_Clips;
    Korvane::Core::AudioSettings m_AudioSettings;
};

}  // namespace Korvane::Runner

CROWDBUS_ENUM(Korvane::Runner::SoundID, {"None", Korvane::Runner::SoundID::None},
              {"CoinSound", Korvane::Runner::SoundID::CoinSound},
              {"KeySound", Korvane::Runner::SoundID::KeySound},
              {"ButtonSound", Korvane::Runner::SoundID::ButtonSound},
              {"MenuMusic", Korvane::Runner::SoundID::MenuMusic},
              {"GateSound", Korvane::Runner::SoundID::GateSound},
              {"TrapSound", Korvane::Runner::SoundID::TrapSound},
              {"WinSound", Korvane::Runner::SoundID::WinSound})
