#pragma once

#include <cstdint>

#include "platform/core/EngineServices.h"

namespace engine {

// Game time as the frame loop sets it: the current world's clock. Scaled time stops when the time
// scale is 0; fixed steps are 0.02 s of scaled time, accumulated. Without a world the clock reads
// zero and there is nothing to set (every new world starts at scale 1).
class Time {
public:
    static float time() { return Now().time; }
    static float deltaTime() { return Now().deltaTime; }
    static float unscaledTime() { return Now().unscaledTime; }
    static float unscaledDeltaTime() { return Now().unscaledDeltaTime; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float fixedTime() { return Now().fixedTime; }
    static float timeScale() { return Now().timeScale; }
    static void SetTimeScale(float scale) {
        if (TimeState* clock = Clock()) clock->timeScale = scale < 0 ? 0 : scale;
    }
    static int targetFrameRate() { return Now().targetFrameRate; }
    static void SetTargetFrameRate(int rate) {
        if (TimeState* clock = Clock()) clock->targetFrameRate = rate;
    }
    static std::int64_t frameCount() { return Now().frameCount; }
    // True while the fixed phase runs (deltaTime() then reads the fixed step).
    static bool InFixedStep() { return Now().inFixed; }

    static constexpr float kFixedDeltaTime = 0.02f;

private:
    static const TimeState& Now() {
        static constexpr TimeState kStopped{};
        const EngineServices* services = detail::CurrentServices();
        return services != nullptr ? services->time : kStopped;
    }
    static TimeState* Clock() {
        EngineServices* const services = detail::CurrentServices();
        return services != nullptr ? &services->time : nullptr;
    }
};

}  // namespace engine
