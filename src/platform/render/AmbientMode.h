#pragma once

namespace engine {

// Where the scene's ambient light comes from.
enum class AmbientMode {
    Skybox,  // the average of the sky's top and bottom colours
    Flat,    // RenderSettings::ambientLight
};

}  // namespace engine
