/*
 * Brings up the social service when the component awakes. If the service is already running, the
 * app is just activated again; otherwise the settings, the activation and a delayed attribution
 * step wait for the Init callback.
 */
#include "ads/FBInitializer.h"

#include "framework/timer/TimeHelp.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/services/Social.h"

void FBInitializer::Awake() {
    InitializeFacebook();
}

void FBInitializer::InitializeFacebook() {
    engine::SocialService& social = engine::SocialService::Current();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The callback may arrive after this component is destroyed, so it holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<FBInitializer> self(this);
    social.Init([self] {
        if (FBInitializer* initializer = self.Get()) initializer->FbInitCallback();
    });
}

void FBInitializer::FbInitCallback() {
    engine::SocialService& social = engine::SocialService::Current();
    social.SetAdvertiserTrackingEnabled(true);
    social.SetAutoLogAppEventsEnabled(true);
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        Extend::Log("Failed to Initialize the social network SDK");
    }
    TimeHelp::Delay(
        TimeHelp::Owner(this), [this] { RegisterAppFOrNetworkAttribution(); }, 1.0f);
}

CROWDBUS_REGISTER_COMPONENT(FBInitializer)
