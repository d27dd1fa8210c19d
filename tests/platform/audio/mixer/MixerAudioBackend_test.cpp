/*
 * Runs the mixer backend on real SDL_mixer with SDL's dummy driver, so sound is mixed in real time
 * without a sound card. The fixture writes two short tones into a temporary assets directory and
 * opens the backend; the tests start voices and use the returned ids to query, stop and rescale
 * them. Failed plays return -1, and the log is checked for how often and how clearly they were
 * reported. The tests without the fixture cover an unknown driver, a backend that was never opened
 * and the output format.
 */
#include "platform/audio/mixer/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioListener;
using engine::LogCapture;
using engine::LogLevel;
using engine::MixerAudioBackend;

// Puts the lowest byte first whatever the machine's byte order, as WAV needs: 22050 is 0x5622 and
// starts with 22 56 (hex).
void WriteLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 22050 Hz mono 16-bit sine, the format the game's sounds are made in.
void WriteTone(const fs::path& path, float seconds) {
    const int rate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 36 bytes of headers and 2 per frame. A tone
    // of 0.1 s has 2205 frames, so 4410 + 36 = 4446.
    WriteLe(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, type 1 for PCM, one channel, then the rate, bytes per
    // second, bytes per frame and bits per sample.
    WriteLe(out, 16, 4);
    WriteLe(out, 1, 2);
    WriteLe(out, 1, 2);
    WriteLe(out, rate, 4);
    WriteLe(out, rate * 2, 4);
    WriteLe(out, 2, 2);
    WriteLe(out, 16, 2);
    out.write("data", 4);
    WriteLe(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = 0.3 * std::sin(2 * 3.14159265358979 * 440.0 * i / rate);
        // The peak is 0.3 * 32767, about 9830, well within 16 bits. Going through the signed type
        // first keeps the bit pattern of negative samples.
        WriteLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)), 2);
    }
}

// Engine objects are not copyable; a clip is made in place with its file.
struct Clip {
    explicit Clip(const std::string& file) { clip.file = file; }
    // Lets a Clip go straight to Play and Preload. The reference lasts only as long as this Clip.
    operator const AudioClip&() const { return clip; }  // NOLINT(google-explicit-constructor)
    AudioClip clip;
};

// Waits on the mixer's own thread, which plays in real time even on the dummy device.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // A steady clock, so a change of the system time cannot stretch or cut the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, in case the condition came true during the final sleep.
    return done();
}

class MixerBackendTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("crowdbus_mixer_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Audio");
        WriteTone(dir / "Audio" / "short.wav", 0.1f);
        WriteTone(dir / "Audio" / "other.wav", 0.2f);
        engine::Paths::SetAssetsDirectory(dir.string());
        // The listener's volume is static, so each test starts from a known 1.
        AudioListener::SetVolume(1);
        ASSERT_TRUE(backend.Open());
    }
    void TearDown() override {
        // Closed before its files are deleted and before the clip members are destroyed.
        backend.Close();
        AudioListener::SetVolume(1);
        engine::Paths::SetAssetsDirectory("");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
    MixerAudioBackend backend;
    Clip shortClip{"Audio/short.wav"};
    Clip otherClip{"Audio/other.wav"};
};

TEST_F(MixerBackendTest, AVoiceIsPlayingUntilStoppedAndStopIsHarmlessAfterwards) {
    const int voice = backend.Play(shortClip, true, 1);
    ASSERT_GE(voice, 0);
    EXPECT_TRUE(backend.IsPlaying(voice));
    backend.Stop(voice);
    EXPECT_FALSE(backend.IsPlaying(voice));
    // Neither a second stop nor the -1 of a failed Play may do anything.
    backend.Stop(voice);
    backend.Stop(-1);
    EXPECT_FALSE(backend.IsPlaying(-1));
}

TEST_F(MixerBackendTest, AOneShotEndsByItselfWhileALoopKeepsPlaying) {
    const int once = backend.Play(shortClip, false, 1);
    const int looped = backend.Play(shortClip, true, 1);
    ASSERT_GE(once, 0);
    ASSERT_GE(looped, 0);
    ASSERT_NE(once, looped);
    // Five seconds is generous for a 0.1 s clip so that a slow machine passes; the wait ends as
    // soon as the voice does.
    EXPECT_TRUE(WaitFor([&] { return !backend.IsPlaying(once); }, std::chrono::seconds(5)));
    // Well past the clip's 0.1 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(backend.IsPlaying(looped));
}

TEST_F(MixerBackendTest, AStoppedVoiceNeverNamesTheSoundThatTookItsChannel) {
    const int first = backend.Play(shortClip, true, 1);
    backend.Stop(first);
    const int second = backend.Play(otherClip, true, 1);
    ASSERT_GE(second, 0);
    // The freed channel can be taken again at once, so an id has to be more than a channel number.
    // Otherwise the second Stop(first) would silence the new sound.
    EXPECT_NE(first, second);
    backend.Stop(first);
    EXPECT_TRUE(backend.IsPlaying(second));
    EXPECT_FALSE(backend.IsPlaying(first));
}

TEST_F(MixerBackendTest, VolumesFollowTheVoiceTheMuteAndTheListener) {
    const int voice = backend.Play(shortClip, true, 0.5f);
    ASSERT_GE(voice, 0);
    EXPECT_NEAR(backend.VoiceVolume(voice), 0.5f, 0.01f);

    backend.SetVolume(voice, 0.25f);
    EXPECT_NEAR(backend.VoiceVolume(voice), 0.25f, 0.01f);
    // Above the range, so it is held at 1; that is also the value unmuting brings back below.
    backend.SetVolume(voice, 3.0f);
    EXPECT_NEAR(backend.VoiceVolume(voice), 1.0f, 0.01f);

    backend.SetMuted(true);
    EXPECT_EQ(backend.VoiceVolume(voice), 0.0f);
    // A voice started during the mute begins silent but keeps its own volume for later.
    const int later = backend.Play(otherClip, true, 1);
    EXPECT_EQ(backend.VoiceVolume(later), 0.0f);
    backend.SetMuted(false);
    EXPECT_NEAR(backend.VoiceVolume(voice), 1.0f, 0.01f);
    EXPECT_NEAR(backend.VoiceVolume(later), 1.0f, 0.01f);

    // Volumes arrive already scaled by the listener; a later change of the listener rescales them.
    backend.SetVolume(voice, 0.8f);
    AudioListener::SetVolume(0.5f);
    // Update carries the listener's change to voices already playing: 0.8 at half volume is 0.4.
    backend.Update();
    EXPECT_NEAR(backend.VoiceVolume(voice), 0.4f, 0.01f);
    AudioListener::SetVolume(1);
    backend.Update();
    EXPECT_NEAR(backend.VoiceVolume(voice), 0.8f, 0.01f);

    // An unknown voice gives -1, which differs from the 0 of a muted one.
    EXPECT_EQ(backend.VoiceVolume(-1), -1.0f);
}

struct BadClipCase {
    const char* name;
    const char* file;
    const char* logged;
};

// gtest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const BadClipCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base.
class BadClip : public MixerBackendTest, public ::testing::WithParamInterface<BadClipCase> {};

TEST_P(BadClip, IsReportedOnceAndPlaysNothing) {
    const BadClipCase& c = GetParam();
    // The temporary stream closes at the end of the statement, so the file is complete before Play
    // reads it.
    std::ofstream(dir / "Audio" / "garbage.wav") << "this is no sound file";
    LogCapture capture;
    const Clip bad(c.file);
    EXPECT_EQ(backend.Play(bad, false, 1), -1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, c.logged));
    EXPECT_EQ(backend.Play(bad, true, 1), -1);
    EXPECT_FALSE(backend.Preload(bad));
    // Three failed attempts with the same clip leave a single error line.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    // Nothing broken for the clips that exist.
    EXPECT_GE(backend.Play(shortClip, false, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadClip,
                         ::testing::Values(BadClipCase{"Missing", "Audio/nowhere.wav", "missing file"},
                                           BadClipCase{"Unnamed", "", "names no file"},
                                           BadClipCase{"NotASound", "Audio/garbage.wav", "could not load"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerBackendTest, OverlappingSoundsGrowTheMixUpToItsCapThenDrop) {
    std::vector<int> voices;
    // Looping sounds never end by themselves, so no channel comes free while the 64 are started.
    for (int i = 0; i < 64; ++i) {
        const int v = backend.Play(shortClip, true, 1);
        ASSERT_GE(v, 0) << "sound " << i;
        voices.push_back(v);
    }
    EXPECT_EQ(backend.ChannelCount(), 64);
    // At the cap the new sound is refused; the loop below checks that no running voice was cut off
    // for it.
    EXPECT_EQ(backend.Play(shortClip, true, 1), -1);
    for (const int v : voices) EXPECT_TRUE(backend.IsPlaying(v));
    backend.Stop(voices[10]);
    EXPECT_GE(backend.Play(otherClip, false, 1), 0);
}

TEST_F(MixerBackendTest, ClosingStopsEverythingAndLeavesItSilent) {
    const int voice = backend.Play(shortClip, true, 1);
    ASSERT_GE(voice, 0);
    // The voice is looping, so only Close can have ended it.
    backend.Close();
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_FALSE(backend.IsPlaying(voice));
    EXPECT_EQ(backend.Play(shortClip, false, 1), -1);
    // And it opens again, decoding afresh.
    ASSERT_TRUE(backend.Open());
    EXPECT_GE(backend.Play(shortClip, false, 1), 0);
}

TEST(MixerBackendNoDevice, FailsSoftWithOneLineAndStaysSilent) {
    engine::World world;
    // No such driver exists, so Open fails even on a machine with working sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture capture;
    MixerAudioBackend backend;
    EXPECT_FALSE(backend.Open());
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "without sound"));
    const Clip clip("Audio/coin.wav");
    EXPECT_EQ(backend.Play(clip, false, 1), -1);
    EXPECT_FALSE(backend.IsPlaying(0));
    backend.SetVolume(0, 1);
    backend.SetMuted(true);
    backend.Update();
    // Counts entries of every level: the calls after Open added nothing, not even a complaint
    // about the clip's file.
    EXPECT_EQ(capture.Entries().size(), 1u);
    // The environment belongs to the whole process, so later tests get the dummy driver back.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(MixerBackendNotOpened, PlaysNothingAndNeverTouchesTheDevice) {
    engine::World world;
    MixerAudioBackend backend;
    const Clip clip("Audio/coin.wav");
    EXPECT_EQ(backend.Play(clip, true, 1), -1);
    EXPECT_FALSE(backend.Preload(clip));
    // Neither call above may open the device on demand.
    EXPECT_FALSE(backend.IsOpen());
}

}  // namespace

// A recording of the output (the disk driver's file) is read as 16-bit stereo at 44.1 kHz, and
// the log says which driver is playing.
TEST(MixerBackendFormat, OpensSixteenBitStereoAt44100AndNamesTheDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture capture;
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.Open());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Asks SDL_mixer itself, which returns 0 when no audio is open.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(rate, 44100);
    // Signed 16-bit samples in the machine's own byte order.
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Audio: driver 'dummy', 44100 Hz, 16-bit, 2 channels"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    backend.Close();
}
