#pragma once

#include <cstdint>

#include "flow/events/AbstractGameEvent.h"

namespace Korvane::Gameplay {

class LevelLostEvent final : public Korvane::Core::AbstractGameEvent {
public:
    void Reset() override {}
};

}  // namespace Korvane::Gameplay
