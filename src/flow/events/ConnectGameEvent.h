#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Component.h"

// Carries a reference to an event so code that finds the component can raise it.
class ConnectGameEvent final : public engine::Component {
public:
    engine::Ref<Korvane::Core::AbstractGameEvent> gameEvent;
};
