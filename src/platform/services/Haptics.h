#pragma once

#include <string>
#include <vector>

namespace engine {

// Haptic types, in the order of the haptics library the game was designed against.
enum class HapticTypes {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None,
};

const char* HapticTypeName(HapticTypes type);

// The device's haptics. The desktop backend has no motor: it records and logs what it was asked.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Play(HapticTypes type) = 0;
    virtual void StartContinuous(float intensity, float sharpness, float duration) = 0;
    virtual void StopContinuous() = 0;

    static Haptics& Current();
    static void SetCurrent(Haptics* haptics);  // null restores the desktop backend
    // The device's model name ("iPhone12,1"...; a setting on desktop, "Desktop" by default).
    static const std::string& DeviceModel();
    static void SetDeviceModel(std::string model);
};

class DesktopHaptics final : public Haptics {
public:
    void Play(HapticTypes type) override;
    void StartContinuous(float intensity, float sharpness, float duration) override;
    void StopContinuous() override;

    const std::vector<HapticTypes>& Played() const { return m_Played; }
    bool ContinuousRunning() const { return m_Continuous; }
    void ClearLog() { m_Played.clear(); }
    void SetLogging(bool log) { m_Log = log; }

private:
    std::vector<HapticTypes> m_Played;
    bool m_Continuous = false;
    bool m_Log = false;
};

}  // namespace engine
