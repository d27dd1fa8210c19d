#include "platform/audio/mixer/MixerAudioBackend.h"

#include "platform/core/World.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace engine {
namespace {

constexpr int kFirstChannels = 16;
// Beyond this many overlapping sounds a new one-shot is dropped rather than growing the mix.
constexpr int kMaxChannels = 64;
constexpr int kChunkSamples = 1024;
// 16-bit stereo at 44.1 kHz whatever the device prefers: what a recording of the output expects.
constexpr int kRate = 44100;
constexpr int kOutputChannels = 2;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// How a clip is named in log lines: by its resource path, or by its file for one made in code.
std::string NameOf(const AudioClip& clip) {
    return !clip.ResourcePath().empty() ? "clip '" + clip.ResourcePath() + "'"
                                        : "clip of '" + clip.file + "'";
}

std::string SdlError() {
    const char* e = SDL_GetError();
    return e != nullptr && *e != '\0' ? e : "unknown error";
}

}  // namespace

MixerAudioBackend::~MixerAudioBackend() {
    Close();
    if (World::Exists() && &AudioBackend::Current() == this) AudioBackend::SetCurrent(nullptr);
}

bool MixerAudioBackend::Open() {
    if (m_Open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Audio: no audio device (" + SdlError() + "); the game runs without sound");
        return false;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kOutputChannels, kChunkSamples) != 0) {
        Log::Warning("Audio: the audio device could not be opened (" + SdlError() +
                     "); the game runs without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const int channels = Mix_AllocateChannels(kFirstChannels);
    m_Channels.assign(static_cast<std::size_t>(std::max(channels, 0)), Channel{});
    m_Listener = AudioListener::volume();
    m_Open = true;
    // The device may have settled on another rate or channel count; say what it really plays.
    int rate = 0, channelCount = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channelCount);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("Audio: driver '") + (driver != nullptr ? driver : "unknown") + "', " +
              std::to_string(rate) + " Hz, 16-bit, " + std::to_string(channelCount) + " channels");
    return true;
}

void MixerAudioBackend::Close() {
    if (!m_Open) return;
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : m_Chunks) {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
    m_Chunks.clear();
    m_Channels.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_Open = false;
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
    const auto it = m_Chunks.find(clip.file);
    if (it != m_Chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (clip.file.empty()) {
        Log::Error("Audio: " + NameOf(clip) + " names no file");
    } else {
        const std::string path = Paths::Join(Paths::AssetsDirectory(), clip.file);
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(path, ignored)) {
            Log::Error("Audio: " + NameOf(clip) + " names a missing file '" + path + "'");
        } else if ((chunk = Mix_LoadWAV(path.c_str())) == nullptr) {
            Log::Error("Audio: could not load '" + path + "' for " + NameOf(clip) + ": " + SdlError());
        }
    }
    m_Chunks.emplace(clip.file, chunk);
    return chunk;
}

bool MixerAudioBackend::Preload(const AudioClip& clip) {
    return m_Open && ChunkFor(clip) != nullptr;
}

bool MixerAudioBackend::GrowChannels() {
    const int now = ChannelCount();
    if (now >= kMaxChannels) return false;
    const int wanted = std::min(std::max(now * 2, kFirstChannels), kMaxChannels);
    const int got = Mix_AllocateChannels(wanted);
    if (got <= now) return false;
    m_Channels.resize(static_cast<std::size_t>(got));
    return true;
}

int MixerAudioBackend::Play(const AudioClip& clip, bool loop, float volume) {
    if (!m_Open) return -1;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return -1;

    int channel = -1;
    for (int i = 0; i < ChannelCount(); ++i) {
        if (Mix_Playing(i) == 0) {
            channel = i;
            break;
        }
    }
    const int before = ChannelCount();
    if (channel < 0 && GrowChannels()) channel = before;
    if (channel < 0 || Mix_Playing(channel) != 0) return -1;

    Channel& c = m_Channels[static_cast<std::size_t>(channel)];
    c.voice = m_NextVoice;
    c.volume = Clamp01(volume);
    c.listenerAtPlay = AudioListener::volume();
    m_NextVoice = m_NextVoice == INT_MAX ? 0 : m_NextVoice + 1;
    // The volume goes on before the sound starts, so no block is mixed at the channel's old level.
    ApplyVolume(channel);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("Audio: " + NameOf(clip) + " could not start: " + SdlError());
        c.voice = -1;
        return -1;
    }
    return c.voice;
}

int MixerAudioBackend::ChannelOf(int voice) const {
    if (voice < 0) return -1;
    for (std::size_t i = 0; i < m_Channels.size(); ++i) {
        if (m_Channels[i].voice == voice) return static_cast<int>(i);
    }
    return -1;
}

void MixerAudioBackend::Stop(int voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_Channels[static_cast<std::size_t>(channel)].voice = -1;
}

bool MixerAudioBackend::IsPlaying(int voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioBackend::SetVolume(int voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Channel& c = m_Channels[static_cast<std::size_t>(channel)];
    c.volume = Clamp01(volume);
    c.listenerAtPlay = AudioListener::volume();
    ApplyVolume(channel);
}

float MixerAudioBackend::Applied(const Channel& channel) const {
    if (m_Muted) return 0;
    // The stored volume already holds the listener volume it was given with; follow its changes.
    // A voice started under a silent listener has nothing to scale back up from and stays silent
    // until its source sets its volume again.
    const float scale = channel.listenerAtPlay > 0 ? AudioListener::volume() / channel.listenerAtPlay : 1.0f;
    return Clamp01(channel.volume * scale);
}

void MixerAudioBackend::ApplyVolume(int channel) {
    const Channel& c = m_Channels[static_cast<std::size_t>(channel)];
    Mix_Volume(channel, static_cast<int>(std::lround(Applied(c) * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::Update() {
    if (!m_Open) return;
    const float listener = AudioListener::volume();
    if (listener == m_Listener) return;
    m_Listener = listener;
    for (int i = 0; i < ChannelCount(); ++i) {
        if (m_Channels[static_cast<std::size_t>(i)].voice >= 0) ApplyVolume(i);
    }
}

void MixerAudioBackend::SetMuted(bool muted) {
    m_Muted = muted;
    if (!m_Open) return;
    for (int i = 0; i < ChannelCount(); ++i) {
        if (m_Channels[static_cast<std::size_t>(i)].voice >= 0) ApplyVolume(i);
    }
}

float MixerAudioBackend::VoiceVolume(int voice) const {
    const int channel = ChannelOf(voice);
    if (channel < 0) return -1;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

}  // namespace engine
