/*
 * Checks the game's own sound files and how they play. A small WAV reader takes the format and
 * data size from each file, and the first test compares them with the loaded clip; the others play
 * clips through an AudioSource on the mixer and see which backend is current once a mixer is gone.
 * The current backend and the assets directory are shared state, so the fixture resets both after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace {

namespace fs = std::filesystem;

// Fields stay 0 until their chunk is found, so an unreadable file shows up as a wrong rate.
struct WavInfo {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t dataBytes = 0;
};

// Goes from the highest byte down, so the bytes 22 56 (hex) become 0x5622, which is 22050. The
// caller must make sure that at + width stays within the string.
std::uint32_t ReadLe(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Walks the RIFF chunks for "fmt " and "data".
WavInfo ReadWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavInfo info;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return info;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = ReadLe(bytes, at + 4, 4);
        // The 8-byte chunk header and 16 bytes of format end at at + 24, the furthest byte read
        // here.
        if (id == "fmt " && at + 24 <= bytes.size()) {
            info.channels = static_cast<std::uint16_t>(ReadLe(bytes, at + 10, 2));
            info.rate = ReadLe(bytes, at + 12, 4);
            info.bits = static_cast<std::uint16_t>(ReadLe(bytes, at + 22, 2));
        } else if (id == "data") {
            info.dataBytes = size;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a size of 5 moves on
        // by 14.
        at += 8 + size + (size & 1);
    }
    return info;
}

const char* const kClips[] = {"Audio/Coin", "Audio/Key", "Audio/Button",   "Audio/Gate",
                              "Audio/Trap", "Audio/Win", "Audio/MenuMusic"};

class GameSoundsTest : public ::testing::Test {
protected:
    // SDL's dummy driver needs no sound hardware; it is chosen before any test opens the mixer.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    }
    void TearDown() override {
        engine::AudioBackend::SetCurrent(nullptr);
        engine::Paths::SetAssetsDirectory("");
    }
    engine::World world;
};

TEST_F(GameSoundsTest, EveryClipIsASmallMono22kSoundWhoseLengthIsRight) {
    std::uintmax_t total = 0;
    for (const char* path : kClips) {
        SCOPED_TRACE(path);
        const auto* clip = engine::Resources::Load<engine::AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        const fs::path file = fs::path(CROWDBUS_ASSETS_DIR) / clip->file;
        ASSERT_TRUE(fs::is_regular_file(file));
        const WavInfo wav = ReadWav(file);
        EXPECT_EQ(wav.rate, 22050u);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        ASSERT_GT(wav.dataBytes, 0u);
        // Mono 16-bit sound takes 2 bytes a sample, so 44100 bytes last one second.
        EXPECT_NEAR(clip->length, static_cast<float>(wav.dataBytes) / 2 / 22050, 0.001f);
        total += fs::file_size(file);
    }
    EXPECT_LT(total, 1024u * 1024u);
    const auto* music = engine::Resources::Load<engine::AudioClip>("Audio/MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->length, 8.0f);
    EXPECT_LE(music->length, 16.0f);
}

TEST_F(GameSoundsTest, SourcesPlayTheGameClipsThroughTheMixer) {
    engine::MixerAudioBackend mixer;
    ASSERT_TRUE(mixer.Open());
    // Preloading every clip makes a file that cannot be decoded fail here, with its path.
    for (const char* path : kClips)
        ASSERT_TRUE(mixer.Preload(*engine::Resources::Load<engine::AudioClip>(path))) << path;
    engine::AudioBackend::SetCurrent(&mixer);

    engine::GameObject* go = engine::GameObject::Create("Music");
    auto* source = go->AddComponent<engine::AudioSource>();
    source->clip = engine::Resources::Load<engine::AudioClip>("Audio/MenuMusic");
    source->loop = true;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(*engine::Resources::Load<engine::AudioClip>("Audio/Coin"));
    source->Stop();
    // Must be false even though a one-shot was started just before Stop.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(GameSoundsTest, AMixerThatGoesAwayHandsBackTheSilentBackend) {
    {
        // Destroyed while still the current backend; without the hand-back, Current would refer to
        // a dead object.
        engine::MixerAudioBackend mixer;
        engine::AudioBackend::SetCurrent(&mixer);
        EXPECT_EQ(&engine::AudioBackend::Current(), &mixer);
    }
    EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&engine::AudioBackend::Current()), nullptr);
}

}  // namespace
