#pragma once

#include <functional>
#include <string>

#include "platform/core/Delegate.h"
#include "platform/core/WorldLocal.h"
#include "platform/services/Haptics.h"

namespace engine {
class Component;
}

// Haptic feedback, guarded by the player's setting stored under "VibratorEnable".
class VibratorManager {
public:
    static constexpr const char* EnableKey = "VibratorEnable";

    static bool VibratorEnable();
    static void SetVibratorEnable(bool value);
    static void Trigger(engine::HapticTypes level);
    // At most one trigger per `interval` seconds of game time.
    static void UpdateTrigger(engine::HapticTypes level, float interval);
    static void StartContinuousVibration(float intensity, float sharpness, float duration,
                                         engine::HapticTypes fallbackOldiOS, engine::Component* owner);
    static void StopContinuousVibration();
    static void Switch() { SetVibratorEnable(!VibratorEnable()); }
    // Called at once with the current setting, then on every change; the token removes it.
    static int BindEvent(const std::function<void(bool)>& actionEvent);
    static void UnbindEvent(int token);
    static bool IsiPadOriPod();
    static bool IsTapticEngine();

    // Forgets the cached setting (a new run of the game reads the store again).
    static void ResetForTests();

private:
    // Per world, as the store it caches is.
    static inline engine::WorldLocal<engine::Delegate<bool>, struct VibratorSwitchTag> _onSwitch;
    static inline engine::WorldLocal<bool, struct VibratorEnableTag> _vibratorEnable{true};
    static inline engine::WorldLocal<bool, struct VibratorGotEnableTag> _isGotEnableState{false};
    static inline engine::WorldLocal<float, struct VibratorLastTriggerTag> _lastTriggerTime{0.0f};
};
