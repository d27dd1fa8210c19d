#pragma once

#include <functional>

#include "platform/core/World.h"
#include "platform/services/Social.h"

namespace engine {

// The desktop's social network service: nothing to connect to, so it keeps the switches it was
// given and logs the activation a phone's service would send. Initialisation completes on the
// next frame, as a real service answers later.
class DesktopSocial final : public SocialService, private EngineSystem {
public:
    DesktopSocial();
    ~DesktopSocial() override;
    DesktopSocial(const DesktopSocial&) = delete;
    DesktopSocial& operator=(const DesktopSocial&) = delete;

    bool IsInitialized() const override { return m_Initialized; }
    void Init(std::function<void()> onInitComplete) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override { m_AdvertiserTracking = enabled; }
    void SetAutoLogAppEventsEnabled(bool enabled) override { m_AutoLogAppEvents = enabled; }
    void ActivateApp() override;

    bool AdvertiserTracking() const { return m_AdvertiserTracking; }
    bool AutoLogAppEvents() const { return m_AutoLogAppEvents; }
    int Activations() const { return m_Activations; }

private:
    void OnUpdate(float dt) override;

    World& m_World;
    std::function<void()> m_OnInit;
    bool m_Pending = false;
    bool m_Initialized = false;
    bool m_AdvertiserTracking = false;
    bool m_AutoLogAppEvents = false;
    int m_Activations = 0;
};

}  // namespace engine
