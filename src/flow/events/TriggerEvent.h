#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Component.h"

namespace Korvane::Core {

// Raises its event when the player's bus enters the trigger zone it sits on.
class TriggerEvent final : public engine::Component {
public:
    static constexpr const char* k_PlayerTag = "Player";
    engine::Ref<AbstractGameEvent> m_Event;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Korvane::Core
