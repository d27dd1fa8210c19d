#pragma once

#include "ui/panels/views/View.h"

namespace Korvane::Core {

// The screen shown while the game starts up; a view with nothing of its own.
class SplashScreen final : public View {};

}  // namespace Korvane::Core
