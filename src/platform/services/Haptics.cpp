#include "platform/services/Haptics.h"

#include "platform/core/Log.h"

namespace engine {
namespace {
DesktopHaptics& Desktop() {
    static DesktopHaptics desktop;
    return desktop;
}
Haptics* g_Current = nullptr;
std::string& Model() {
    static std::string model = "Desktop";
    return model;
}
}  // namespace

const char* HapticTypeName(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection: return "Selection";
        case HapticTypes::Success: return "Success";
        case HapticTypes::Warning: return "Warning";
        case HapticTypes::Failure: return "Failure";
        case HapticTypes::LightImpact: return "LightImpact";
        case HapticTypes::MediumImpact: return "MediumImpact";
        case HapticTypes::HeavyImpact: return "HeavyImpact";
        case HapticTypes::RigidImpact: return "RigidImpact";
        case HapticTypes::SoftImpact: return "SoftImpact";
        case HapticTypes::None: return "None";
    }
    return "None";
}

Haptics& Haptics::Current() { return g_Current != nullptr ? *g_Current : Desktop(); }
void Haptics::SetCurrent(Haptics* haptics) { g_Current = haptics; }
const std::string& Haptics::DeviceModel() { return Model(); }
void Haptics::SetDeviceModel(std::string model) { Model() = std::move(model); }

void DesktopHaptics::Play(HapticTypes type) {
    // Recent calls only: a long run plays thousands.
    if (m_Played.size() >= 4096) m_Played.erase(m_Played.begin(), m_Played.begin() + 2048);
    m_Played.push_back(type);
    if (m_Log) Log::Info(std::string("Haptic: ") + HapticTypeName(type));
}

void DesktopHaptics::StartContinuous(float, float, float) { m_Continuous = true; }
void DesktopHaptics::StopContinuous() { m_Continuous = false; }

}  // namespace engine
