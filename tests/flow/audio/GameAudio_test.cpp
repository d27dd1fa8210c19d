// The game's sounds in the booted game: the background loop and its switches, the stored audio
// settings, the sounds of a level's events, the button wrapper and the effect spacing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "debug/autoplay/AutoPlayer.h"
#include "flow/audio/AudioManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "support/CountingAllocator.h"
#include "support/SoundLog.h"
#include "ui/panels/KorvaneButton.h"
#include "ui/panels/PanelsFixture.h"
#include "ui/panels/SettingPanel.h"

namespace {

using crowdbus::support::SilentAudio;
using crowdbus::support::TimesPlayed;
using Korvane::Runner::AudioManager;
using Korvane::Runner::SoundID;
using MOLVE::UIFramework::SettingPanel;

// Adds checked access to the booted game's audio objects. Both helpers throw when something is
// missing, so a test that boots without audio ends with a message instead of reading through a
// null pointer.
class GameAudioTest : public GameRunTest {
protected:
    // The listener volume is set through static calls and does not belong to the world. Without
    // this reset, a test that stores a MasterVolume of 0.25 would leave the tests after it in the
    // same process at that volume.
    void TearDown() override {
        GameRunTest::TearDown();
        engine::AudioListener::SetVolume(1);
    }
    static AudioManager& Audio() {
        AudioManager* audio = AudioManager::Loaded();
        if (audio == nullptr) throw std::logic_error("the booted game has no audio manager");
        return *audio;
    }
    // Turns a reference held by the manager into the source itself. The result is the live object,
    // not a copy, so a test can keep it and watch mute change after later taps.
    static engine::AudioSource& Source(const engine::Ref<engine::AudioSource>& ref) {
        engine::AudioSource* source = ref.Get();
        if (source == nullptr) throw std::logic_error("an audio manager source is not set");
        return *source;
    }
    // Steps past the effect spacing, so the next effect is not dropped for being too close.
    void PassTheSpacing() { world->StepFrames(8); }
};

// ---- the background loop -------------------------------------------------------------------

struct StoredSwitchCase {
    const char* name;
    int stored;  // -1: nothing stored
    bool audible;
};

class BackgroundLoop : public GameAudioTest, public ::testing::WithParamInterface<StoredSwitchCase> {};

TEST_P(BackgroundLoop, PlaysFromTheStartAndIsHeardExactlyWhenTheStoredMusicSwitchIsOn) {
    const StoredSwitchCase c = GetParam();
    Boot(0, [&](engine::KeyValueStore& s) {
        // A negative value writes nothing, so the key is really absent and the game's default
        // decides. That case expects the same result as a stored 1.
        if (c.stored >= 0) s.SetInt(SettingPanel::musicName, c.stored);
    });
    engine::AudioSource& loop = Source(Audio().m_BackgroundSource);
    ASSERT_NE(loop.clip.Get(), nullptr);
    EXPECT_EQ(loop.clip.Get()->ResourcePath(), "Audio/MenuMusic");
    EXPECT_TRUE(loop.loop);
    EXPECT_TRUE(loop.isPlaying());
    // With a stored 0 the loop is still playing and only muted, which is why isPlaying is expected
    // to be true in all three cases while mute follows the switch.
    EXPECT_EQ(loop.mute, !c.audible);
    EXPECT_EQ(Audio().BackgroundAudible(), c.audible);
    // Started once, at a volume above zero only when it is to be heard.
    EXPECT_EQ(TimesPlayed("Audio/MenuMusic"), 1);
    // The extra argument narrows the count to plays that could be heard. For a stored 0 the start
    // is counted once above and zero times here.
    EXPECT_EQ(TimesPlayed("Audio/MenuMusic", true), c.audible ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stored, BackgroundLoop,
                         ::testing::Values(StoredSwitchCase{"Nothing", -1, true},
                                           StoredSwitchCase{"On", 1, true},
                                           StoredSwitchCase{"Off", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAudioTest, TheMusicButtonMutesTheLoopWithoutStoppingItAndBringsItBack) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    engine::AudioSource& loop = Source(Audio().m_BackgroundSource);
    ASSERT_FALSE(loop.mute);
    Tap(*setting->SettingBtn);
    world->StepFrames(30);  // slid out
    Tap(*setting->SettingBtn_MusicBtn);
    EXPECT_FALSE(setting->music);
    // The fallback of -1 tells a written 0 from a key that was never written, so this proves that
    // the tap stored the switch.
    EXPECT_EQ(store().GetInt(SettingPanel::musicName, -1), 0);
    EXPECT_TRUE(loop.mute);
    EXPECT_TRUE(loop.isPlaying());

    PassTheSpacing();
    Tap(*setting->SettingBtn_MusicBtn);
    EXPECT_TRUE(setting->music);
    EXPECT_FALSE(loop.mute);
    EXPECT_TRUE(loop.isPlaying());
    // The same loop throughout: muting is not a restart.
    EXPECT_EQ(loop.PlayCount(), 1);
}

// ---- the stored audio settings -------------------------------------------------------------

struct StoredSettingsCase {
    const char* name;
    const char* json;  // null: nothing stored
    bool musicMuted;   // the background loop and the music source
    bool effectsMuted;
    // Expected listener volume after the boot, which is the stored MasterVolume when the text
    // names one.
    float listener;
};

class StoredAudioSettings : public GameAudioTest, public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(StoredAudioSettings, MuteTheirSourcesAndSetTheVolumeAtStart) {
    const StoredSettingsCase c = GetParam();
    Boot(0, [&](engine::KeyValueStore& s) {
        // A null leaves the key out altogether, which is a different case from stored text with
        // fields missing.
        if (c.json != nullptr) s.SetString(AudioManager::audioSettingsName, c.json);
    });
    AudioManager& audio = Audio();
    EXPECT_EQ(audio.EnableMusic(), !c.musicMuted);
    EXPECT_EQ(audio.EnableSfx(), !c.effectsMuted);
    EXPECT_EQ(Source(audio.m_BackgroundSource).mute, c.musicMuted);
    EXPECT_EQ(Source(audio.m_MusicSource).mute, c.musicMuted);
    EXPECT_EQ(Source(audio.m_EffectSource).mute, c.effectsMuted);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.listener);

    // A button click is an effect: heard exactly when effects are on.
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    // Drops what was logged during the boot, so the counts below belong to this one tap.
    SilentAudio().ClearLog();
    Tap(*setting->SettingBtn);
    EXPECT_EQ(TimesPlayed("Audio/Key"), 1);
    // A muted effect is still logged as a play, only not as an audible one: with EnableSfx false
    // the tap counts 1 above and 0 here.
    EXPECT_EQ(TimesPlayed("Audio/Key", true), c.effectsMuted ? 0 : 1);
}

// The last case stores text that names only EnableSfx. Music is then expected on and the volume at
// 0.25, whereas with nothing stored the volume is 1.0, so a partial text and no text have
// different defaults.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredAudioSettings,
    ::testing::Values(StoredSettingsCase{"Nothing", nullptr, false, false, 1.0f},
                      StoredSettingsCase{"EffectsOff",
                                         R"({"EnableMusic":true,"EnableSfx":false,"MasterVolume":0.25})",
                                         false, true, 0.25f},
                      StoredSettingsCase{"MusicOff",
                                         R"({"EnableMusic":false,"EnableSfx":true,"MasterVolume":0.8})", true,
                                         false, 0.8f},
                      StoredSettingsCase{"OnlyEffectsNamed", R"({"EnableSfx":false})", false, true, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the sounds of a level -----------------------------------------------------------------

TEST_F(GameAudioTest, ALevelPlayedByTheBotSoundsItsBoardingGatesCoinsAndJingle) {
    Boot(0);
    Korvane::Gameplay::AutoPlayer bot(input, nullptr);
    SilentAudio().ClearLog();
    // Caps the run at 36000 frames, ten minutes of game time at 60 frames a second. A bot that
    // gets stuck then fails the assertion after the loop, which prints the state it stopped in,
    // instead of hanging the test.
    for (int frame = 0; frame < 60 * 600 && bot.LevelsCollected() < 1; ++frame) {
        // The bot acts before the step, so the input it gives is there for the frame that follows.
        bot.Tick();
        world->Step();
    }
    ASSERT_EQ(bot.LevelsCollected(), 1) << State();
    EXPECT_GT(TimesPlayed("Audio/Button", true), 0);  // passengers boarding and stepping off
    EXPECT_GT(TimesPlayed("Audio/Gate", true), 0);
    EXPECT_GT(TimesPlayed("Audio/Coin", true), 0);
    // The jingle is expected exactly once, unlike the sounds above, whose number depends on how
    // the bot drives.
    EXPECT_EQ(TimesPlayed("Audio/Win", true), 1);
}

TEST_F(GameAudioTest, EffectsCloserThanTheIntervalAreDropped) {
    Boot(0);
    AudioManager& audio = Audio();
    // A sound made during the boot could otherwise be close enough to swallow the gate sound, the
    // first effect requested here.
    PassTheSpacing();
    SilentAudio().ClearLog();
    audio.PlayEffect(SoundID::GateSound);
    // Requested in the same frame as the gate sound, so no time has passed and it must be dropped.
    // A dropped effect leaves no entry in the log and is not played later.
    audio.PlayEffect(SoundID::CoinSound);
    EXPECT_EQ(TimesPlayed("Audio/Gate"), 1);
    EXPECT_EQ(TimesPlayed("Audio/Coin"), 0);
    world->StepFrames(3);  // 0.05 s
    audio.PlayEffect(SoundID::CoinSound);
    EXPECT_EQ(TimesPlayed("Audio/Coin"), 0);
    // Three frames and then four make seven, or 7/60 s. The test therefore holds for an interval
    // above 0.05 s and no longer than about 0.117 s, and PassTheSpacing with its eight frames must
    // stay longer than the interval too.
    world->StepFrames(4);  // 0.117 s after the gate
    audio.PlayEffect(SoundID::CoinSound);
    EXPECT_EQ(TimesPlayed("Audio/Coin"), 1);
    audio.PlayEffect(SoundID::None);
    // The two entries are the gate and the third coin request. Neither the dropped coins nor None
    // may add one.
    EXPECT_EQ(SilentAudio().Played().size(), 2u);
}

// ---- the button wrapper --------------------------------------------------------------------

struct ButtonSoundCase {
    const char* name;
    SoundID sound;
    const char* clip;  // "" plays nothing
};

class WrappedButton : public GameAudioTest, public ::testing::WithParamInterface<ButtonSoundCase> {};

TEST_P(WrappedButton, RunsItsActionThenPlaysItsSoundOncePerClick) {
    const ButtonSoundCase c = GetParam();
    Boot(0);
    engine::GameObject* object = engine::GameObject::Create("Wrapped");
    auto* button = object->AddComponent<engine::ui::Button>();
    auto* wrapper = object->AddComponent<Korvane::Core::KorvaneButton>();
    // The sound is chosen before the object is switched off and on, so the wrapper is enabled
    // again with the sound under test already in place.
    wrapper->m_ButtonSound = c.sound;
    object->SetActive(false);
    object->SetActive(true);  // enabling again must not listen twice
    const std::string clip = c.clip;
    int actions = 0;
    // Starts at a value no count can have, so an action that never ran cannot pass for one that
    // ran before any sound.
    int playedWhenActionRan = -1;
    wrapper->AddListener([&] {
        ++actions;
        // Takes the count from inside the action. A 0 here with a 1 after the press shows that the
        // action ran first and the sound followed.
        playedWhenActionRan = clip.empty() ? 0 : TimesPlayed(clip);
    });
    PassTheSpacing();
    SilentAudio().ClearLog();
    button->Press();
    EXPECT_EQ(actions, 1);
    if (clip.empty()) {
        EXPECT_TRUE(SilentAudio().Played().empty());
    } else {
        EXPECT_EQ(playedWhenActionRan, 0);
        EXPECT_EQ(TimesPlayed(clip, true), 1);
        // Looks at the whole log and not just the expected clip, so a second listener left by the
        // re-enabling, or a different sound, would fail here.
        EXPECT_EQ(SilentAudio().Played().size(), 1u);
    }
    object->SetActive(false);
    button->Press();  // an inactive button cannot be pressed
    EXPECT_EQ(actions, 1);
}

INSTANTIATE_TEST_SUITE_P(Sounds, WrappedButton,
                         ::testing::Values(ButtonSoundCase{"Key", SoundID::KeySound, "Audio/Key"},
                                           ButtonSoundCase{"Button", SoundID::ButtonSound, "Audio/Button"},
                                           ButtonSoundCase{"None", SoundID::None, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every button of the panels is wrapped, so every press clicks.
TEST_F(GameAudioTest, TheSettingsButtonsClick) {
    Boot(0);
    auto* setting = Panel<SettingPanel>();
    ASSERT_NE(setting, nullptr);
    const engine::Component* buttons[] = {setting->SettingBtn.Get(), setting->SettingBtn_MusicBtn.Get(),
                                          setting->SettingBtn_VibratorBtn.Get()};
    SilentAudio().ClearLog();
    // The log is cleared once before the loop, so the count builds up: 1 after the gear, 2 after
    // the music button, 3 after the vibration button.
    int expected = 0;
    for (const engine::Component* button : buttons) {
        ASSERT_NE(button, nullptr);
        Tap(*button);
        if (button == buttons[0]) world->StepFrames(30);  // the gear slides the others out
        // Leaves room before the next tap, whose click would otherwise risk being dropped as too
        // close to this one.
        PassTheSpacing();
        EXPECT_EQ(TimesPlayed("Audio/Key", true), ++expected) << button->gameObject().Name();
    }
}

// ---- without the game around ---------------------------------------------------------------

TEST(AudioWithoutAManager, ASoundOrAClickMakesNoManagerThatKnowsNoSounds) {
    // A bare world with no game booted in it, so there is no audio manager to find.
    engine::World world;
    engine::GameObject* object = engine::GameObject::Create("Lonely");
    auto* button = object->AddComponent<engine::ui::Button>();
    auto* wrapper = object->AddComponent<Korvane::Core::KorvaneButton>();
    int actions = 0;
    wrapper->AddListener([&] { ++actions; });
    world.StepFrames(10);
    SilentAudio().ClearLog();
    AudioManager::PlayEffectIfLoaded(SoundID::GateSound);
    button->Press();
    EXPECT_EQ(actions, 1);
    // Neither the direct request nor the click may create a manager as a side effect; both must
    // simply stay silent.
    EXPECT_EQ(engine::FindObjectOfType<AudioManager>(), nullptr);
    EXPECT_TRUE(SilentAudio().Played().empty());
}

// ---- allocation ----------------------------------------------------------------------------

// Sounds are asked for during frames: once each clip has been decoded, asking allocates nothing.
TEST_F(GameAudioTest, PlayingSoundsThroughTheMixerAllocatesNothingOnceWarm) {
    // SDL's dummy driver lets the mixer open on a machine without a sound device. It has to be
    // chosen before Open, since SDL reads the variable when audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::MixerAudioBackend mixer;
    ASSERT_TRUE(mixer.Open());
    audioBackend = &mixer;
    Boot(0);
    AudioManager& audio = Audio();
    const SoundID effects[] = {SoundID::CoinSound, SoundID::GateSound, SoundID::TrapSound, SoundID::KeySound};
    // Warms up by playing each effect once, so its clip is decoded before counting starts. The
    // spacing is passed before each one because a dropped effect would not warm anything.
    for (SoundID id : effects) {
        PassTheSpacing();
        audio.PlayEffect(id);
    }
    audio.PlayMusic(SoundID::ButtonSound, false);
    const int oneShotsBefore = Source(audio.m_EffectSource).OneShotCount();
    std::size_t allocations = 0;
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        // Time for earlier sounds to end, as they would in a game, so the mix needs no more channels.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        PassTheSpacing();
        // Counting starts after the sleep and the frame steps, so only the two sound requests are
        // measured and not what the rest of the game allocates in a frame.
        const std::size_t before = crowdbus::support::AllocationCount();
        // Twelve rounds over four effects ask for each one three times.
        AudioManager::PlayEffectIfLoaded(effects[round % 4]);
        audio.PlayMusic(SoundID::ButtonSound, false);
        allocations += crowdbus::support::AllocationCount() - before;
    }
    EXPECT_EQ(allocations, 0u);
    // Shows that all twelve effects really reached the source. Dropped requests could allocate
    // nothing as well, and the check above would then prove little.
    EXPECT_EQ(Source(audio.m_EffectSource).OneShotCount() - oneShotsBefore, rounds);
    // The mixer is a local of this test while the world belongs to the fixture, so the world must
    // go first or its sources would outlive the backend they play through. The current backend is
    // then cleared so that it does not point at a destroyed mixer.
    world.reset();
    engine::AudioBackend::SetCurrent(nullptr);
}

}  // namespace
