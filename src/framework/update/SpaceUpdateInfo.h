#pragma once

#include "framework/update/IUpdate.h"

namespace MOLVE::Manager {

// One interval registration: `iupdate` is called at most once per `interval` seconds of game time.
class SpaceUpdateInfo {
public:
    SpaceUpdateInfo(IUpdate* iupdate, float interval, float lastUpdateTime)
        : iupdate(iupdate), interval(interval), lastUpdateTime(lastUpdateTime) {}

    IUpdate* iupdate;
    float interval;
    // The time of registration, then of the last call.
    float lastUpdateTime;
};

}  // namespace MOLVE::Manager
