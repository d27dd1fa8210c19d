// What a player hears: the game recorded through SDL's disk audio driver, with the music and sound
// switches stored beforehand or pressed in the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;

// The mixer opens 16-bit stereo at 44.1 kHz.
constexpr std::size_t kRate = 44100;
constexpr std::size_t kChannels = 2;

std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(seconds * kRate) * kChannels;
}

// A store as the game writes it: the music button's "MusicEnable" and the "AudioSettings" record.
void WritePrefs(const fs::path& data, int musicEnable, const std::string& audioSettings) {
    nlohmann::json values = nlohmann::json::object();
    if (musicEnable >= 0) values["MusicEnable"] = {{"type", "int"}, {"value", musicEnable}};
    if (!audioSettings.empty()) values["AudioSettings"] = {{"type", "string"}, {"value", audioSettings}};
    std::ofstream(data / "prefs.json")
        << nlohmann::json{{"format", "crowdbus-kvstore"}, {"version", 1}, {"values", values}};
}

struct Recording {
    Result result;
    std::vector<std::int16_t> samples;
    std::string log;
};

// One demo level in a window on a virtual display, recorded from start to exit. A window's game
// runs on the wall clock, as the disk driver records, so the recording spans the whole level (an
// offscreen window steps fixed frames as fast as it draws). A small window keeps the software
// renderer quick; the sound does not depend on it.
Recording PlayDemoLevel(const std::string& name, int musicEnable, const std::string& audioSettings) {
    const fs::path data = FreshDir(name);
    WritePrefs(data, musicEnable, audioSettings);
    const fs::path file = data / "audio.raw";
    VirtualDisplay display(400, 400);
    if (!display.Ok()) ADD_FAILURE() << display.Error();
    Env env = DiskAudioEnv(file);
    for (const std::string& entry : display.GameEnv()) env.push_back(entry);
    Recording r;
    r.result = RunGame({"--autoplay", "--levels", "1", "--window", "135x240", "--data-dir", data.string()},
                       env, 150);
    r.samples = ReadSamples(file);
    r.log = ReadText(data / "crowdbus.log");
    fs::remove_all(data);
    return r;
}

// Loudness of each quarter second.
std::vector<double> QuarterSeconds(const std::vector<std::int16_t>& samples) {
    std::vector<double> levels;
    const std::size_t step = Samples(0.25);
    for (std::size_t at = 0; at + step <= samples.size(); at += step)
        levels.push_back(Rms(samples, at, at + step));
    return levels;
}

std::size_t Silent(const std::vector<double>& levels) {
    return static_cast<std::size_t>(std::count(levels.begin(), levels.end(), 0.0));
}

double Median(std::vector<double> levels) {
    if (levels.empty()) return 0;
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2),
                     levels.end());
    return levels[levels.size() / 2];
}

bool AllZero(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    end = std::min(end, samples.size());
    return begin < end && std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                                      samples.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](std::int16_t s) { return s == 0; });
}

// From the first sound to the last, without the two quarters that hold them (partly silent): the
// loop starts with the game's first scene, after the device opened, and stops as the game shuts
// down, before the device closes.
std::vector<double> Sounding(const std::vector<double>& levels) {
    const auto first = std::find_if(levels.begin(), levels.end(), [](double l) { return l > 0; });
    const auto last = std::find_if(levels.rbegin(), levels.rend(), [](double l) { return l > 0; }).base();
    if (last - first <= 2) return {};
    return std::vector<double>(first + 1, last - 1);
}

constexpr const char* kDriverLine = "Audio: driver 'disk', 44100 Hz, 16-bit, 2 channels";

TEST(Audio, ADemoLevelPlaysTheLoopThroughoutWithItsEffectsOverIt) {
    const Recording r = PlayDemoLevel("audio-default", -1, "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_NE(r.log.find(kDriverLine), std::string::npos) << r.log;
    const std::vector<double> levels = Sounding(QuarterSeconds(r.samples));
    ASSERT_GE(levels.size(), 20u) << "a level lasts more than seven seconds";
    // The loop never stops: no quarter second is silent.
    EXPECT_EQ(Silent(levels), 0u);
    const double quietest = *std::min_element(levels.begin(), levels.end());
    const double loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(quietest, 300.0);
    // Boarding, gates, coins and the jingle stand out above it.
    EXPECT_GT(loudest, 2.5 * quietest);
    EXPECT_LT(loudest, 20000.0);
}

TEST(Audio, WithTheMusicSwitchAndTheSoundOffAWholeLevelIsSilent) {
    const Recording r =
        PlayDemoLevel("audio-silent", 0, R"({"EnableMusic":true,"EnableSfx":false,"MasterVolume":0.25})");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    // The device was open and recording: silence is the switches' doing.
    EXPECT_NE(r.log.find(kDriverLine), std::string::npos) << r.log;
    ASSERT_GE(r.samples.size(), Samples(5));
    EXPECT_TRUE(AllZero(r.samples, 0, r.samples.size()));
}

TEST(Audio, WithTheMusicSwitchOffOnlyTheEffectsAreHeard) {
    const Recording r = PlayDemoLevel("audio-nomusic", 0, "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    const std::vector<double> levels = Sounding(QuarterSeconds(r.samples));
    ASSERT_GE(levels.size(), 20u);
    // No loop under them: most of the level is silence, broken by gates, coins and clicks.
    EXPECT_GT(Silent(levels), levels.size() / 3);
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 500.0);
}

TEST(Audio, WithTheSoundOffTheQuietLoopPlaysOn) {
    const Recording r =
        PlayDemoLevel("audio-nosfx", 1, R"({"EnableMusic":true,"EnableSfx":false,"MasterVolume":1})");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    const std::vector<double> levels = Sounding(QuarterSeconds(r.samples));
    ASSERT_GE(levels.size(), 20u);
    EXPECT_EQ(Silent(levels), 0u);
    // Background music: well below full scale (-20 dBFS is 3277).
    const double median = Median(levels);
    EXPECT_GT(median, 300.0);
    EXPECT_LT(median, 3277.0);
}

TEST(Audio, AHeadlessRunOpensNoAudioDevice) {
    const fs::path data = FreshDir("audio-headless");
    const fs::path file = data / "audio.raw";
    const Result result = RunGame({"--headless", "--autoplay", "--levels", "1", "--data-dir", data.string()},
                                  DiskAudioEnv(file), 120);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(fs::exists(file));
    const std::string log = ReadText(data / "crowdbus.log");
    EXPECT_EQ(log.find("Audio:"), std::string::npos) << log;
    fs::remove_all(data);
}

TEST(Audio, AMachineWithoutSoundRunsSilentlyWithOneWarning) {
    const fs::path data = FreshDir("audio-nodevice");
    Env env = {"SDL_AUDIODRIVER=no-such-driver", "SDL_VIDEODRIVER=offscreen"};
    const Result result =
        RunGame({"--frames", "120", "--window", "135x240", "--data-dir", data.string()}, env, 60);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.signal, 0);
    const std::string log = ReadText(data / "crowdbus.log");
    EXPECT_NE(log.find("[warn] Audio: no audio device"), std::string::npos) << log;
    EXPECT_NE(log.find("the game runs without sound"), std::string::npos) << log;
    // One line about it, not one per sound.
    std::size_t lines = 0;
    for (std::size_t at = log.find("Audio:"); at != std::string::npos; at = log.find("Audio:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    fs::remove_all(data);
}

// The settings panel's gear and music button, pressed in a window: the loop goes quiet, the
// store remembers it, and a button pressed in the quiet is heard.
TEST(Audio, TheMusicButtonSilencesTheLoopAndButtonsClick) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path data = FreshDir("audio-window");
    const fs::path file = data / "audio.raw";
    Env env = display.GameEnv();
    for (const std::string& e : DiskAudioEnv(file)) env.push_back(e);
    GameProcess game({"--data-dir", data.string()}, env);
    ASSERT_TRUE(display.WaitForWindow(game.Pid())) << game.Err();
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", kDriverLine, 20)) << ReadText(data / "crowdbus.log");
    // Where the recording is now, in samples.
    const auto mark = [&] {
        std::error_code ec;
        const auto bytes = fs::file_size(file, ec);
        return ec ? std::size_t{0} : static_cast<std::size_t>(bytes / 2);
    };
    // Waits for `seconds` more of the recording: the driver writes on its own clock, which a loaded
    // machine's frames lag, so the marks below count recorded sound rather than time slept.
    const auto record = [&](double seconds) {
        const std::size_t to = mark() + Samples(seconds);
        EXPECT_TRUE(WaitFor([&] { return mark() >= to; }, 10 + 4 * seconds)) << "the recording stalled";
    };

    // The splash card, then the loading bar and the level waiting for its first touch.
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: closed", 20));
    ASSERT_FALSE(WaitingLevelShot(display).Empty()) << "no level in view";
    record(1.0);
    const std::size_t musicTo = mark();
    const std::size_t musicFrom = musicTo - Samples(1.0);

    // The gear (top left) slides the haptics and music buttons out below it.
    display.Click(48, 45);
    ASSERT_TRUE(WaitForSwitch(display, {96, 298})) << "the music button slides out";
    SavePng(ArtefactPath("e2e_audio_switches.png"), display.WindowShot());
    display.Click(48, 149);
    // Pressed once the store says so; its click dies away within the next 0.8 s recorded.
    EXPECT_TRUE(WaitFor(
        [&] {
            const nlohmann::json p = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
            return p.is_object() && p.contains("values") &&
                   p["values"].value("MusicEnable", nlohmann::json::object()).value("value", -1) == 0;
        },
        20))
        << ReadText(data / "prefs.json");
    record(0.8);
    SavePng(ArtefactPath("e2e_audio_music_off.png"), display.WindowShot());
    const std::size_t quietFrom = mark();
    record(1.5);
    const std::size_t quietTo = mark();

    // The gear again: it clicks, and the buttons slide back. Heard once the game has taken the
    // press, which a slow frame may delay past a fixed pause.
    const std::size_t clickFrom = mark();
    display.Click(48, 45);
    std::size_t clickTo = clickFrom;
    EXPECT_TRUE(WaitFor(
        [&] {
            record(0.1);
            clickTo = mark();
            return Rms(ReadSamples(file), clickFrom, clickTo) > 50.0;
        },
        20))
        << "no click from the gear";
    record(0.6);
    clickTo = mark();
    record(0.6);
    const std::size_t afterFrom = mark();
    record(1.0);
    const std::size_t afterTo = mark();

    display.CloseWindow();
    const Result result = game.Wait(20);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::int16_t> samples = ReadSamples(file);
    ASSERT_GE(samples.size(), afterTo);

    EXPECT_GT(Rms(samples, musicFrom, musicTo), 300.0) << "the loop plays before the switch";
    EXPECT_TRUE(AllZero(samples, quietFrom, quietTo)) << "music off: " << Rms(samples, quietFrom, quietTo);
    EXPECT_GT(Rms(samples, clickFrom, clickTo), 50.0) << "the gear's click";
    EXPECT_TRUE(AllZero(samples, afterFrom, afterTo))
        << "after the click: " << Rms(samples, afterFrom, afterTo);
    const nlohmann::json prefs = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object() && prefs.contains("values")) << ReadText(data / "prefs.json");
    EXPECT_EQ(prefs["values"].value("MusicEnable", nlohmann::json::object()).value("value", -1), 0);
    fs::remove_all(data);
}

}  // namespace
