#include "flow/events/LevelCompletedEvent.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_ASSET(Korvane::Gameplay::LevelCompletedEvent)
