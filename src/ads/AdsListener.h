#pragma once

#include <string>
#include <vector>

#include "flow/events/GenericGameEventListener.h"
#include "platform/core/Component.h"
#include "platform/services/Ads.h"

namespace Korvane::Core {

// Hears the end-of-level events and asks for the platform's interstitial each time one is raised:
// it loads the unit, and shows it once the load comes back.
class AdsListener final : public engine::Component,
                          public engine::AdsLoadListener,
                          public engine::AdsShowListener {
public:
    std::string m_EndOfLevelAndroidAdUnitId = "Interstitial_Android";
    std::string m_EndOfLevelIOSAdUnitId = "Interstitial_iOS";
    std::vector<GenericGameEventListener> m_EndOfLevelListeners;

    void Awake() override;
    void OnDestroy() override;
    void OnEndOfLevel();

    void OnAdLoaded(const std::string& adUnitId) override;
    void OnAdFailedToLoad(const std::string& adUnitId, engine::AdsLoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& adUnitId, engine::AdsShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string&) override {}
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string&, engine::AdsShowCompletionState) override {}

private:
    std::vector<int> m_HandlerTokens;
};

}  // namespace Korvane::Core
