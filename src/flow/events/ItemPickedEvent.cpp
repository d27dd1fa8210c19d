#include "flow/events/ItemPickedEvent.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_ASSET(Korvane::Gameplay::ItemPickedEvent,
                        CROWDBUS_FIELD(Korvane::Gameplay::ItemPickedEvent, Count))
