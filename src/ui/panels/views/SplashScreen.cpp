#include "ui/panels/views/SplashScreen.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_COMPONENT(Korvane::Core::SplashScreen)
