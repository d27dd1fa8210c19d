#include "platform/services/desktop/DesktopSocial.h"

#include "platform/core/Log.h"

namespace engine {

DesktopSocial::DesktopSocial() : m_World(World::Get()) {
    m_World.AddSystem(this);
}

DesktopSocial::~DesktopSocial() {
    if (World::Exists()) m_World.RemoveSystem(this);
}

void DesktopSocial::Init(std::function<void()> onInitComplete) {
    if (m_Pending) return;
    m_OnInit = std::move(onInitComplete);
    m_Pending = true;
}

void DesktopSocial::ActivateApp() {
    ++m_Activations;
    Log::Info(std::string("Social network: app activated (advertiser tracking ") +
              (m_AdvertiserTracking ? "on" : "off") + ", automatic app events " +
              (m_AutoLogAppEvents ? "on" : "off") + ")");
}

void DesktopSocial::OnUpdate(float) {
    if (!m_Pending) return;
    m_Pending = false;
    m_Initialized = true;
    // Moved out first: the callback may call Init again.
    const std::function<void()> done = std::move(m_OnInit);
    m_OnInit = nullptr;
    if (done) done();
}

}  // namespace engine
