#pragma once

#include <cstdint>

#include "flow/events/AbstractGameEvent.h"

namespace Korvane::Gameplay {

// Raised by an item pickup with the picked count; the count reads -1 again after the raise.
class ItemPickedEvent final : public Korvane::Core::AbstractGameEvent {
public:
    std::int32_t Count = -1;
    void Reset() override { Count = -1; }
};

}  // namespace Korvane::Gameplay
