#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace crowdbus::support {

// The silent backend headless worlds play through; its log says what was asked to play.
inline engine::SilentAudioBackend& SilentAudio() {
    auto* silent = dynamic_cast<engine::SilentAudioBackend*>(&engine::AudioBackend::Current());
    if (silent == nullptr) throw std::logic_error("expected the silent audio backend to be current");
    return *silent;
}

// How often a clip was started since the log was last cleared; `audible` counts only those
// started at a volume above zero (a muted source still starts its sounds, at zero).
inline int TimesPlayed(const std::string& clip, bool audible = false) {
    const auto& played = SilentAudio().Played();
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [&](const engine::SilentAudioBackend::Call& c) {
            return c.clip == clip && (!audible || c.volume > 0);
        }));
}

}  // namespace crowdbus::support
