/*
 * Turns an end-of-level event into an ad through a chain of callbacks. Awake hooks OnEndOfLevel to
 * each listed event; that handler requests a load with this component as the listener, and
 * OnAdLoaded then requests the show. Failures at either step are logged and end the chain until
 * the next event.
 */
#include "ads/AdsListener.h"

#include "ads/AdsController.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"

namespace Korvane::Core {

void AdsListener::Awake() {
    // The list is fixed from here on: each entry's address is what its event holds.
    m_HandlerTokens.clear();
    // Tokens are stored in list order, so token i belongs to listener i. The handler is attached
    // before subscribing, so an event can't arrive with nobody to handle it.
    for (GenericGameEventListener& listener : m_EndOfLevelListeners) {
        m_HandlerTokens.push_back(listener.EventHandler.Add([this] { OnEndOfLevel(); }));
        listener.Subscribe();
    }
}

void AdsListener::OnDestroy() {
    for (std::size_t i = 0; i < m_EndOfLevelListeners.size(); ++i) {
        // The handlers capture this, so they must go before the component does. The index check
        // covers a token list shorter than the listener list, as when Awake never ran.
        if (i < m_HandlerTokens.size()) m_EndOfLevelListeners[i].EventHandler.Remove(m_HandlerTokens[i]);
        m_EndOfLevelListeners[i].Unsubscribe();
    }
    m_HandlerTokens.clear();
}

void AdsListener::OnEndOfLevel() {
    // An event raised before initialisation finishes is dropped, not queued.
    if (!AdsController::Initialized()) {
        Extend::Log("Could not load ad because AdsController has not initialized");
        return;
    }
    const std::string& adUnitId = engine::AdsService::Platform() == engine::RuntimePlatform::IPhonePlayer
                                      ? m_EndOfLevelIOSAdUnitId
                                      : m_EndOfLevelAndroidAdUnitId;
    Extend::Log("Loading ad " + adUnitId + " from an end of level event");
    // Loaded first: a unit that was never loaded cannot be shown. The show follows in OnAdLoaded.
    AdsController::Instance()->LoadAd(adUnitId, this);
}

void AdsListener::OnAdLoaded(const std::string& adUnitId) {
    AdsController::Instance()->ShowAd(adUnitId, this);
}

void AdsListener::OnAdFailedToLoad(const std::string& adUnitId, engine::AdsLoadError error,
                                   const std::string& message) {
    Extend::Error("Error loading Ad Unit: " + adUnitId + " - " + engine::ErrorName(error) + " - " + message);
}

void AdsListener::OnShowFailure(const std::string& adUnitId, engine::AdsShowError error,
                                const std::string& message) {
    Extend::Error("Error showing Ad Unit " + adUnitId + ": " + engine::ErrorName(error) + " - " + message);
}

}  // namespace Korvane::Core

using Korvane::Core::AdsListener;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::AdsListener,
                            CROWDBUS_FIELD(AdsListener, m_EndOfLevelAndroidAdUnitId),
                            CROWDBUS_FIELD(AdsListener, m_EndOfLevelIOSAdUnitId),
                            CROWDBUS_FIELD(AdsListener, m_EndOfLevelListeners))
