#pragma once

namespace Korvane::Core {

// Whether this run opens with the splash screen. Only a person at a window sees it: headless runs,
// the bot and screenshot runs start without it, so the application turns it on. It shows at most
// once per world, however often the scene that holds it loads.
class SplashPolicy {
public:
    static void Allow(bool allowed);
    static bool Allowed();
    // True the first time it is asked in a world that allows the splash; false after that.
    static bool TakeShow();
};

}  // namespace Korvane::Core
