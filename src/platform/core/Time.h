#pragma once

#include <cstdint>

namespace engine {

// Game time as the frame loop sets it. Scaled time stops when the time scale is 0; fixed steps
// are 0.02 s of scaled time, accumulated.
class Time {
public:
    static float time() { return s_Time; }
    static float deltaTime() { return s_DeltaTime; }
    static float unscaledTime() { return s_UnscaledTime; }
    static float unscaledDeltaTime() { return s_UnscaledDeltaTime; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float fixedTime() { return s_FixedTime; }
    static float timeScale() { return s_TimeScale; }
    static void SetTimeScale(float scale) { s_TimeScale = scale < 0 ? 0 : scale; }
    static int targetFrameRate() { return s_TargetFrameRate; }
    static void SetTargetFrameRate(int rate) { s_TargetFrameRate = rate; }
    static std::int64_t frameCount() { return s_FrameCount; }
    // True while the fixed phase runs (deltaTime() then reads the fixed step).
    static bool InFixedStep() { return s_InFixed; }

    static constexpr float kFixedDeltaTime = 0.02f;

private:
    friend class World;
    static void Reset();

    static inline float s_Time = 0;
    static inline float s_DeltaTime = 0;
    static inline float s_UnscaledTime = 0;
    static inline float s_UnscaledDeltaTime = 0;
    static inline float s_FixedTime = 0;
    static inline float s_TimeScale = 1;
    static inline int s_TargetFrameRate = -1;
    static inline std::int64_t s_FrameCount = 0;
    static inline bool s_InFixed = false;
};

inline void Time::Reset() {
    s_Time = s_DeltaTime = s_UnscaledTime = s_UnscaledDeltaTime = s_FixedTime = 0;
    s_TimeScale = 1;
    s_TargetFrameRate = -1;
    s_FrameCount = 0;
    s_InFixed = false;
}

}  // namespace engine
