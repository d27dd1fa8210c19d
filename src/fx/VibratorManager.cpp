#include "fx/VibratorManager.h"

#include <cctype>

#include "framework/utils/Extend.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Time.h"

bool VibratorManager::VibratorEnable() {
    if (!_isGotEnableState) {
        _vibratorEnable = engine::KeyValueStore::Device().GetInt(EnableKey, 1) == 1;
        _isGotEnableState = true;
    }
    return _vibratorEnable;
}

void VibratorManager::SetVibratorEnable(bool value) {
    _vibratorEnable = value;
    _isGotEnableState = true;
    engine::KeyValueStore::Device().SetInt(EnableKey, value ? 1 : 0);
    _onSwitch->Invoke(value);
}

void VibratorManager::Trigger(engine::HapticTypes level) {
    if (!VibratorEnable()) return;
    try {
        engine::Haptics::Current().Play(level);
    } catch (const std::exception& e) {
        Extend::Error(std::string("Error:") + e.what());
    }
}

void VibratorManager::UpdateTrigger(engine::HapticTypes level, float interval) {
    const float now = engine::Time::time();
    if (now - _lastTriggerTime < interval) return;
    Trigger(level);
    _lastTriggerTime = now;
}

void VibratorManager::StartContinuousVibration(float intensity, float sharpness, float duration,
                                               engine::HapticTypes /*fallbackOldiOS*/,
                                               engine::Component* /*owner*/) {
    engine::Haptics::Current().StartContinuous(intensity, sharpness, duration);
}

void VibratorManager::StopContinuousVibration() {
    engine::Haptics::Current().StopContinuous();
}

int VibratorManager::BindEvent(const std::function<void(bool)>& actionEvent) {
    if (!actionEvent) return 0;
    const int token = _onSwitch->Add(actionEvent);
    actionEvent(VibratorEnable());
    return token;
}

void VibratorManager::UnbindEvent(int token) {
    _onSwitch->Remove(token);
}

bool VibratorManager::IsiPadOriPod() {
    const std::string& model = engine::Haptics::DeviceModel();
    return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

bool VibratorManager::IsTapticEngine() {
    if (IsiPadOriPod()) return false;
    const std::string& model = engine::Haptics::DeviceModel();
    // "iPhone" + generation + "," + variant: the generation starts at the seventh character.
    if (model.size() < 8 || !std::isdigit(static_cast<unsigned char>(model[6]))) return false;
    int generation = 0;
    if (model[7] == ',') {
        generation = model[6] - '0';
    } else {
        if (!std::isdigit(static_cast<unsigned char>(model[7]))) return false;
        generation = (model[6] - '0') * 10 + (model[7] - '0');
    }
    return generation > 8;
}

void VibratorManager::ResetForTests() {
    _onSwitch->Clear();
    _isGotEnableState = false;
    _vibratorEnable = true;
    _lastTriggerTime = 0;
}
