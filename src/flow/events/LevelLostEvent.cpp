#include "flow/events/LevelLostEvent.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_ASSET(Korvane::Gameplay::LevelLostEvent)
