#include "flow/audio/AudioManager.h"

#include "flow/audio/MusicSwitch.h"
#include "framework/storage/PrefsUtils.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Errors.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Time.h"
#include "ui/UIManager.h"

namespace Korvane::Runner {

const engine::FieldList& AudioManager::SoundIDClipPair::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(SoundIDClipPair, m_SoundID),
                                          CROWDBUS_FIELD(SoundIDClipPair, m_AudioClip)};
    return fields;
}

void AudioManager::Start() {
    for (const SoundIDClipPair& pair : m_Sounds) {
        if (m_Clips.count(pair.m_SoundID) != 0)
            throw engine::ArgumentError("An item with the same key has already been added. Key: " +
                                        std::to_string(static_cast<int>(pair.m_SoundID)));
        m_Clips[pair.m_SoundID] = pair.m_AudioClip;
    }
    // The player's stored audio settings; the volume only when one was stored, so a fresh game
    // plays at the level its sounds were mixed at.
    const bool stored = engine::KeyValueStore::Device().HasKey(audioSettingsName);
    const Korvane::Core::AudioSettings settings =
        Korvane::Core::PrefsUtils::Read<Korvane::Core::AudioSettings>(audioSettingsName);
    SetEnableSfx(settings.EnableSfx);
    SetEnableMusic(settings.EnableMusic);
    if (stored) SetMasterVolume(settings.MasterVolume);
    StartBackgroundMusic();
    // The music switch lives on a panel; when the panels come later, they decide once they are there.
    engine::Ref<AudioManager> self(this);
    MOLVE::UIFramework::UIManager::Instance()->RegistAfterUIIInitAction([self] {
        if (AudioManager* audio = self.Get()) audio->RefreshBackgroundMusic();
    });
}

bool AudioManager::MusicSwitchOn() const {
    auto* ui = MOLVE::UIFramework::UIManager::Instance();
    if (!ui->IsInited()) return false;
    const auto* musicSwitch = ui->FindImplementing<MusicSwitch>();
    return musicSwitch != nullptr && musicSwitch->MusicOn();
}

bool AudioManager::BackgroundAudible() const {
    return m_AudioSettings.EnableMusic && MusicSwitchOn();
}

void AudioManager::StartBackgroundMusic() {
    engine::AudioSource* source = m_BackgroundSource.Get();
    if (source == nullptr || m_BackgroundMusic == SoundID::None) return;
    source->clip = ClipOf(m_BackgroundMusic);
    source->loop = true;
    source->mute = !BackgroundAudible();
    source->Play();
}

void AudioManager::RefreshBackgroundMusic() {
    if (engine::AudioSource* source = m_BackgroundSource.Get()) source->SetMute(!BackgroundAudible());
}

engine::AudioClip* AudioManager::ClipOf(SoundID soundID) const {
    auto it = m_Clips.find(soundID);
    if (it == m_Clips.end())
        throw engine::ArgumentError("The given key '" + std::to_string(static_cast<int>(soundID)) +
                                    "' was not present in the dictionary.");
    return it->second.Get();
}

void AudioManager::PlayMusic(SoundID soundID, bool looping) {
    auto* ui = MOLVE::UIFramework::UIManager::Instance();
    if (!ui->IsInited()) return;
    const auto* musicSwitch = ui->FindImplementing<MusicSwitch>();
    if (musicSwitch == nullptr || !musicSwitch->MusicOn()) return;
    PlayMusic(ClipOf(soundID), looping);
}

void AudioManager::PlayMusic(engine::AudioClip* clip, bool looping) {
    engine::AudioSource* source = m_MusicSource.Get();
    if (source == nullptr || source->isPlaying()) return;
    source->clip = clip;
    source->loop = looping;
    source->Play();
}

void AudioManager::StopMusic() {
    if (engine::AudioSource* source = m_MusicSource.Get()) source->Stop();
}

void AudioManager::PlayEffect(SoundID soundID) {
    if (soundID == SoundID::None) return;
    PlayEffect(ClipOf(soundID));
}

void AudioManager::PlayEffect(engine::AudioClip* clip) {
    const float now = engine::Time::time();
    if (now - m_LastSoundPlayTime < m_MinSoundInterval) return;
    engine::AudioSource* source = m_EffectSource.Get();
    if (source != nullptr && clip != nullptr) source->PlayOneShot(*clip);
    m_LastSoundPlayTime = now;
}

void AudioManager::PlayEffectIfLoaded(SoundID soundID) {
    AudioManager* audio = Loaded();
    if (audio != nullptr && audio->HasSound(soundID)) audio->PlayEffect(soundID);
}

void AudioManager::SetEnableMusic(bool value) {
    m_AudioSettings.EnableMusic = value;
    if (engine::AudioSource* source = m_MusicSource.Get()) source->SetMute(!value);
    RefreshBackgroundMusic();
}

void AudioManager::SetEnableSfx(bool value) {
    m_AudioSettings.EnableSfx = value;
    if (engine::AudioSource* source = m_EffectSource.Get()) source->SetMute(!value);
}

void AudioManager::SetMasterVolume(float value) {
    m_AudioSettings.MasterVolume = value;
    engine::AudioListener::SetVolume(value);
}

}  // namespace Korvane::Runner

using Korvane::Runner::AudioManager;
CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::AudioManager, CROWDBUS_FIELD(AudioManager, m_MusicSource),
                            CROWDBUS_FIELD(AudioManager, m_EffectSource),
                            CROWDBUS_FIELD(AudioManager, m_MinSoundInterval),
                            CROWDBUS_FIELD(AudioManager, m_Sounds),
                            CROWDBUS_FIELD(AudioManager, m_BackgroundSource),
                            CROWDBUS_FIELD(AudioManager, m_BackgroundMusic))
