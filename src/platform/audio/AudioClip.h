#pragma once

#include <string>

#include "platform/core/Asset.h"

namespace engine {

// A sound file by path under the assets ("Audio/Coin.wav"); the backend decodes it when played.
class AudioClip final : public Asset {
public:
    std::string file;
    float length = 0;  // seconds, when known
};

}  // namespace engine
