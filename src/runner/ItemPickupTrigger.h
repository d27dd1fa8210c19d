#pragma once

#include <cstdint>
#include <string>

#include "flow/events/ItemPickedEvent.h"
#include "runner/Spawnable.h"

namespace Korvane::Gameplay {

// A pick-up: the first touch by the player reports the count through its event and hides it.
class ItemPickupTrigger final : public Korvane::Runner::Spawnable {
public:
    std::string m_PlayerTag = "Player";
    engine::Ref<ItemPickedEvent> m_Event;
    std::int32_t m_Count = 1;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Korvane::Gameplay
