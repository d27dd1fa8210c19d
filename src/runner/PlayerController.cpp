#include "runner/PlayerController.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::PlayerController)
