#pragma once

namespace engine {

// The global listener volume every source is scaled by.
class AudioListener {
public:
    static float volume() { return s_Volume; }
    static void SetVolume(float volume) { s_Volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }

private:
    static inline float s_Volume = 1;
};

}  // namespace engine
