#include "platform/services/Haptics.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {
namespace {
// The world's haptics: the backend the application installed, else the desktop one of its own.
struct HapticsSlot {
    DesktopHaptics desktop;
    Haptics* installed = nullptr;
    std::string model = "Desktop";
};
HapticsSlot& Slot() {
    return World::Get().Service<HapticsSlot>();
}
}  // namespace

const char* HapticTypeName(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection:
            return "Selection";
        case HapticTypes::Success:
            return "Success";
        case HapticTypes::Warning:
            return "Warning";
        case HapticTypes::Failure:
            return "Failure";
        case HapticTypes::LightImpact:
            return "LightImpact";
        case HapticTypes::MediumImpact:
            return "MediumImpact";
        case HapticTypes::HeavyImpact:
            return "HeavyImpact";
        case HapticTypes::RigidImpact:
            return "RigidImpact";
        case HapticTypes::SoftImpact:
            return "SoftImpact";
        case HapticTypes::None:
            return "None";
    }
    return "None";
}

Haptics& Haptics::Current() {
    HapticsSlot& slot = Slot();
    return slot.installed != nullptr ? *slot.installed : slot.desktop;
}
void Haptics::SetCurrent(Haptics* haptics) {
    // A new world starts with the desktop backend, so there is nothing to restore without one.
    if (haptics == nullptr && !World::Exists()) return;
    Slot().installed = haptics;
}
const std::string& Haptics::DeviceModel() {
    return Slot().model;
}
void Haptics::SetDeviceModel(std::string model) {
    Slot().model = std::move(model);
}

void DesktopHaptics::Play(HapticTypes type) {
    // Recent calls only: a long run plays thousands.
    if (m_Played.size() >= 4096) m_Played.erase(m_Played.begin(), m_Played.begin() + 2048);
    m_Played.push_back(type);
    if (m_Log) Log::Info(std::string("Haptic: ") + HapticTypeName(type));
}

void DesktopHaptics::StartContinuous(float, float, float) {
    m_Continuous = true;
}
void DesktopHaptics::StopContinuous() {
    m_Continuous = false;
}

}  // namespace engine
