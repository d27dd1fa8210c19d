/*
 * Connects the game to the ads service, acting both as the caller and as the default receiver of
 * its callbacks. Awake leads to Initialize, and the service later answers through
 * OnInitializationComplete or OnInitializationFailed. Success sets the flag that the static
 * Initialized reads, which other code checks before asking for an ad. Load and show requests carry
 * a listener, and whoever is passed there has to react to the result, since the handlers here just
 * write log lines.
 */
#include "ads/AdsController.h"

#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"

namespace Korvane::Core {

// Looks the controller up through Loaded() and checks for null, so it can be asked at any time
// without holding an instance.
bool AdsController::Initialized() {
    const AdsController* controller = Loaded();
    return controller != nullptr && controller->m_Initialized;
}

// Returns a reference to a member, so it must not outlive the controller.
const std::string& AdsController::GameId() const {
    return engine::AdsService::Platform() == engine::RuntimePlatform::IPhonePlayer ? m_iOSGameId
                                                                                   : m_AndroidGameId;
}

void AdsController::Awake() {
    // The base class goes first because it settles which instance is registered, and the check
    // below depends on that.
    AbstractSingleton<AdsController>::Awake();
    // A duplicate has just destroyed itself; the registered controller has initialised already.
    if (Loaded() != this) return;
    Initialize();
}

void AdsController::Initialize() {
    engine::AdsService& ads = engine::AdsService::Current();
    if (!ads.IsSupported()) {
        // On an unsupported platform the service is never started, so Initialized() stays false
        // and AdsListener skips its ads.
        Extend::Warn(std::string(engine::RuntimePlatformName(engine::AdsService::Platform())) +
                     " is not supported by Advertisement");
        return;
    }
    ads.Initialize(GameId(), TestMode(), false, this);
}

// A null listener falls back to the controller. A caller that must act on the result, as
// AdsListener does to show a loaded ad, has to pass its own.
void AdsController::LoadAd(const std::string& adId, engine::AdsLoadListener* callbackListener) {
    engine::AdsService::Current().Load(adId, callbackListener != nullptr ? callbackListener : this);
}

void AdsController::ShowAd(const std::string& adId, engine::AdsShowListener* callbackListener) {
    engine::AdsService::Current().Show(adId, callbackListener != nullptr ? callbackListener : this);
}

// The position is set before the banner is shown. When hiding, the id and position are ignored;
// destroy matters in that case alone.
void AdsController::SetBanner(const std::string& bannerId, engine::BannerPosition position, bool visible,
                              bool destroy) {
    engine::AdsService& ads = engine::AdsService::Current();
    if (visible) {
        ads.SetBannerPosition(position);
        ads.ShowBanner(bannerId);
    } else {
        ads.HideBanner(destroy);
    }
}

void AdsController::OnInitializationComplete() {
    m_Initialized = true;
}

// The flag stays false, and nothing here tries again.
void AdsController::OnInitializationFailed(engine::AdsInitializationError error, const std::string& message) {
    Extend::Log(std::string("Init Failed: [") + engine::ErrorName(error) + "]: " + message);
}

void AdsController::OnAdLoaded(const std::string& placementId) {
    Extend::Log("Load Success: " + placementId);
}

void AdsController::OnAdFailedToLoad(const std::string& placementId, engine::AdsLoadError error,
                                     const std::string& message) {
    Extend::Log(std::string("Load Failed: [") + engine::ErrorName(error) + ":" + placementId + "] " +
                message);
}

void AdsController::OnShowFailure(const std::string& placementId, engine::AdsShowError error,
                                  const std::string& message) {
    Extend::Log(std::string("Show Failed: [") + engine::ErrorName(error) + "]: " + message + " (" +
                placementId + ")");
}

void AdsController::OnShowStart(const std::string& placementId) {
    Extend::Log("Show Start: " + placementId);
}

void AdsController::OnShowClick(const std::string& placementId) {
    Extend::Log("Show Click: " + placementId);
}

void AdsController::OnShowComplete(const std::string& placementId, engine::AdsShowCompletionState state) {
    Extend::Log(std::string("Show Complete: [") + engine::StateName(state) + "] " + placementId);
}

}  // namespace Korvane::Core

using Korvane::Core::AdsController;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::AdsController, CROWDBUS_FIELD(AdsController, m_AndroidGameId),
                            CROWDBUS_FIELD(AdsController, m_iOSGameId),
                            CROWDBUS_FIELD(AdsController, m_TestMode))
