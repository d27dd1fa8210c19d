#pragma once

namespace engine {

// The listener volume every source is scaled by: the current world's (1 in a new world and
// without one, where there is nothing to set).
class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
