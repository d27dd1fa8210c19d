#pragma once

#include <string>

#include "framework/singleton/AbstractSingleton.h"
#include "platform/services/Ads.h"

namespace Korvane::Core {

// Initialises the ads service once, at creation, and wraps its load, show and banner calls. It is
// also the service's listener for initialisation, loads and shows, and only logs what it hears.
class AdsController final : public AbstractSingleton<AdsController>,
                            public engine::AdsInitializationListener,
                            public engine::AdsLoadListener,
                            public engine::AdsShowListener {
public:
    // The service's game ids, strings of digits (settings of the content that places the controller).
    std::string m_AndroidGameId = "1000001";
    std::string m_iOSGameId = "1000002";
    bool m_TestMode = true;

    // Whether the service reported a completed initialisation (false without a controller).
    static bool Initialized();
    // The id this platform initialises with: the iOS one on an iPhone, the Android one elsewhere.
    const std::string& GameId() const;
    bool TestMode() const { return m_TestMode; }

    void Awake() override;
    void Initialize();
    void LoadAd(const std::string& adId) { LoadAd(adId, this); }
    void LoadAd(const std::string& adId, engine::AdsLoadListener* callbackListener);
    void ShowAd(const std::string& adId) { ShowAd(adId, this); }
    void ShowAd(const std::string& adId, engine::AdsShowListener* callbackListener);
    void SetBanner(const std::string& bannerId, engine::BannerPosition position, bool visible, bool destroy);

    void OnInitializationComplete() override;
    void OnInitializationFailed(engine::AdsInitializationError error, const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, engine::AdsLoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, engine::AdsShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, engine::AdsShowCompletionState state) override;

private:
    bool m_Initialized = false;
};

}  // namespace Korvane::Core
