#pragma once

#include "platform/core/Component.h"

// Starts the social network service, turns on its advertiser tracking and automatic app-event
// logging, and reports the app's activation.
class FBInitializer final : public engine::Component {
public:
    void Awake() override;
    void InitializeFacebook();
    void FbInitCallback();
    // Kept for a network attribution call; nothing to register with on this platform.
    void RegisterAppFOrNetworkAttribution() {}
};
