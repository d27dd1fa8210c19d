// A trap hit as a player sees and hears it: the bus flashes and shakes where it meets a row of
// traps across the road, and one trap sound marks each hit. The levels are fixtures, so the row
// stands where the bot cannot steer round it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A copy of the game's content whose only level is the fixture; `tune` may change both traps'
// settings (as a designer would in their prefabs).
fs::path ContentWith(const std::string& name, const std::string& fixture,
                     const std::function<void(nlohmann::json&)>& tune = {}) {
    const fs::path assets = FreshDir(name) / "assets";
    fs::copy(CROWDBUS_ASSETS_DIR, assets, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(assets / "Resources" / "Levels"))
        if (entry.path().filename().string().rfind("Level", 0) == 0) fs::remove(entry.path());
    fs::copy_file(fs::path(CROWDBUS_FIXTURES_DIR) / fixture,
                  assets / "Resources" / "Levels" / "Level01.json");
    if (tune) {
        for (const char* prefab : {"Trap.json", "Trap-Blades.json"}) {
            const fs::path file = assets / "Resources" / "Prefabs" / prefab;
            nlohmann::json json = nlohmann::json::parse(ReadText(file));
            tune(json["components"][0]);
            std::ofstream(file) << json.dump(1);
        }
    }
    return assets;
}

// A store with the tutorial done and the given music switch.
fs::path DataDir(const fs::path& assets, int musicEnable) {
    const fs::path data = assets.parent_path() / "data";
    fs::create_directories(data);
    nlohmann::json values = {{"GuideIndexKey", {{"type", "int"}, {"value", 4}}}};
    if (musicEnable >= 0) values["MusicEnable"] = {{"type", "int"}, {"value", musicEnable}};
    std::ofstream(data / "prefs.json")
        << nlohmann::json{{"format", "crowdbus-kvstore"}, {"version", 1}, {"values", values}};
    return data;
}

// The frame the game itself draws after `frames` fixed steps of the bot's play: the same frame
// every run, so two contents differ only by what they change.
Image Shoot(const VirtualDisplay& display, const fs::path& assets, int frames, const std::string& name) {
    const fs::path data = DataDir(assets, -1);
    const fs::path png = assets.parent_path() / (name + ".png");
    const Result result =
        RunGame({"--assets", assets.string(), "--data-dir", data.string(), "--seed", "1", "--autoplay",
                 "--window", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames",
                 std::to_string(frames), "--screenshot", png.string()},
                display.GameEnv(), 120);
    // The bot has not finished its levels in so few frames; the picture is what counts.
    EXPECT_NE(ReadText(data / "crowdbus.log").find("Screenshot written"), std::string::npos) << result.err;
    const Image image = LoadPng(png);
    if (!image.Empty()) SavePng(ArtefactPath("e2e_" + name + ".png"), image);
    return image;
}

// The bus's paint under the game's light: strong yellow.
bool BusYellow(Rgb c) {
    return c.r > 200 && c.g > 140 && c.g < 230 && c.b < 110;
}
// The hit's tint on that paint: red well above green.
bool HitRed(Rgb c) {
    return c.r > 170 && c.g < 150 && c.r - c.g > 70;
}

// The bus stands in the middle of the lower half, where the camera follows it.
constexpr Region kBus{kWidth / 4, kHeight * 3 / 8, kWidth / 2, kHeight / 4};

double MeanX(const Image& image, Region r, bool (*match)(Rgb)) {
    double sum = 0;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (match(image.At(x, y))) {
                sum += x;
                ++n;
            }
    return n > 0 ? sum / n : -1;
}

// Well after the bus has met the row at 24 units and before it reaches the end at 90.
constexpr int kAfterTheRow = 480;

void NoHitLook(nlohmann::json& trap) {
    trap["hitShakeSeconds"] = 0;
    trap["hitFlashSeconds"] = 0;
    trap["flingDistance"] = 0;
}

TEST(TrapHit, TheBusTurnsRedAndShakesWhereItMeetsTheTraps) {
    VirtualDisplay display(kWidth + 40, kHeight + 40);
    ASSERT_TRUE(display.Ok()) << display.Error();
    // Three contents that differ only in how a hit looks; a designer's long settings hold the
    // look until the frame shot, wherever in the last seconds the hit fell.
    const fs::path plain = ContentWith("trap-hit-plain", "TrapRow.json", NoHitLook);
    const fs::path flash = ContentWith("trap-hit-flash", "TrapRow.json", [](nlohmann::json& trap) {
        NoHitLook(trap);
        trap["hitFlashSeconds"] = 60;
    });
    const fs::path shake = ContentWith("trap-hit-shake", "TrapRow.json", [](nlohmann::json& trap) {
        NoHitLook(trap);
        trap["hitShake"] = 3;  // one slow swing to the side, long and wide enough to measure
        trap["hitShakeVibrato"] = 1;
        trap["hitShakeSeconds"] = 60;
    });
    const Image without = Shoot(display, plain, kAfterTheRow, "trap_hit_without");
    const Image red = Shoot(display, flash, kAfterTheRow, "trap_hit_flash");
    const Image moved = Shoot(display, shake, kAfterTheRow, "trap_hit_shake");
    ASSERT_FALSE(without.Empty());
    ASSERT_FALSE(red.Empty());
    ASSERT_FALSE(moved.Empty());

    // Without the look the bus is its own yellow (its bumpers and lights are orange and red).
    const int yellow = Count(without, kBus, BusYellow);
    ASSERT_GT(yellow, 2000) << "the bus is in the middle of the picture";
    const int orange = Count(without, kBus, HitRed);
    // With the flash most of that yellow has gone red.
    EXPECT_LT(Count(red, kBus, BusYellow), yellow / 4);
    EXPECT_GT(Count(red, kBus, HitRed) - orange, yellow / 2);
    // With the shake the bus is seen beside where it drives, in its own colour.
    const double home = MeanX(without, kBus, BusYellow);
    const double away = MeanX(moved, kBus, BusYellow);
    ASSERT_GT(away, 0);
    EXPECT_GT(std::fabs(away - home), 12.0) << home << " -> " << away;
    EXPECT_GT(Count(moved, kBus, BusYellow), yellow * 3 / 4);
    for (const fs::path& assets : {plain, flash, shake}) fs::remove_all(assets.parent_path());
}

// The trap's clip made a pure tone nothing else in the game plays, so the recording shows each
// time the trap sound starts. 22.05 kHz mono 16-bit, as the game's own clips are.
constexpr double kToneHz = 4410.0;
void WriteToneClip(const fs::path& file, double seconds) {
    const int rate = 22050;
    const auto count = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + count * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(count * 2);
    for (std::uint32_t i = 0; i < count; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(16000.0 * std::sin(2.0 * M_PI * kToneHz * i / rate))));
}

// The mixer's 44.1 kHz stereo; the left channel is enough.
constexpr std::size_t kRate = 44100;

// Share of a stretch's energy at the tone's frequency (Goertzel): near 1 where the tone sounds
// alone, near 0 where it is absent.
double ToneShare(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t frames) {
    const double w = 2.0 * M_PI * kToneHz / kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = samples[(begin + i) * 2];
        energy += x * x;
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    if (energy < 1e4 * static_cast<double>(frames)) return 0.0;  // quieter than about -30 dBFS
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * power / (static_cast<double>(frames) * energy);
}

// Where the tone rings in the recording: runs of 10 ms stretches, in seconds. Sounds started
// while one rings run together, so one run that lasts longer than the clip is several sounds.
struct Ring {
    double start = 0, seconds = 0;
};
std::vector<Ring> ToneRings(const std::vector<std::int16_t>& samples) {
    const std::size_t step = kRate / 100;
    std::vector<Ring> rings;
    bool ringing = false;
    for (std::size_t at = 0; (at + step) * 2 <= samples.size(); at += step) {
        const bool now = ToneShare(samples, at, step) >= 0.5;
        if (now && !ringing) rings.push_back({static_cast<double>(at) / kRate, 0});
        if (now) rings.back().seconds += 0.01;
        ringing = now;
    }
    return rings;
}

std::string Describe(const std::vector<Ring>& rings) {
    std::string text;
    for (const Ring& r : rings)
        text += std::to_string(r.start) + " s for " + std::to_string(r.seconds) + " s; ";
    return text;
}

constexpr double kClipSeconds = 0.28;

struct Heard {
    Result result;
    std::vector<Ring> rings;
    std::string log;
};

// The fixture played by the bot in a window with the music off, recorded as it plays.
Heard PlayAndRecord(const std::string& name, const std::string& fixture) {
    const fs::path assets = ContentWith(name, fixture);
    WriteToneClip(assets / "Audio" / "trap.wav", kClipSeconds);
    const fs::path data = DataDir(assets, 0);
    const fs::path file = data / "audio.raw";
    VirtualDisplay display(400, 400);
    if (!display.Ok()) ADD_FAILURE() << display.Error();
    Env env = DiskAudioEnv(file);
    for (const std::string& entry : display.GameEnv()) env.push_back(entry);
    Heard heard;
    heard.result = RunGame({"--assets", assets.string(), "--autoplay", "--levels", "1", "--window", "135x240",
                            "--data-dir", data.string()},
                           env, 150);
    heard.rings = ToneRings(ReadSamples(file));
    heard.log = ReadText(data / "crowdbus.log");
    fs::remove_all(assets.parent_path());
    return heard;
}

// One sound: the tone rings once, for about the clip's length (its fading edges fall under the
// measure's threshold), not longer as sounds started on top of it would make it.
void ExpectOneSound(const std::vector<Ring>& rings) {
    ASSERT_EQ(rings.size(), 1u) << Describe(rings);
    EXPECT_GT(rings[0].seconds, kClipSeconds - 0.1) << Describe(rings);
    EXPECT_LT(rings[0].seconds, kClipSeconds + 0.06) << Describe(rings);
}

TEST(TrapHit, ARowOfPlainTrapsSoundsOnceWhenTheBusHitsIt) {
    const Heard heard = PlayAndRecord("trap-sound-plain", "TrapRow.json");
    ASSERT_EQ(heard.result.exitCode, 0) << heard.result.err;
    EXPECT_NE(heard.log.find("Audio: driver 'disk'"), std::string::npos) << heard.log;
    // One row, one hit: the bus touches one or two of the traps side by side and is heard once.
    ExpectOneSound(heard.rings);
}

// The blades throw out each passenger they touch, most of a full bus here, one after another.
TEST(TrapHit, BladesThatThrowOutSeveralPassengersSoundOnce) {
    const Heard heard = PlayAndRecord("trap-sound-blades", "BladeRow.json");
    ASSERT_EQ(heard.result.exitCode, 0) << heard.result.err;
    ExpectOneSound(heard.rings);
}

}  // namespace
