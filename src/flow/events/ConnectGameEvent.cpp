#include "flow/events/ConnectGameEvent.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_COMPONENT(ConnectGameEvent, CROWDBUS_FIELD(ConnectGameEvent, gameEvent))
