#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Ads.h"

namespace engine {

// How the desktop's test-mode ads behave; the application fills it from its options.
struct TestModeAdsSettings {
    bool supported = true;        // false: the platform reads as unsupported, nothing initialises
    int initializeFrames = 3;     // initialisation completes this many frames after the call
    bool failInitialize = false;  // initialisation reports a failure instead
    float loadSeconds = 0.5f;     // a load answers after this much real time
    bool failLoad = false;        // every load fails
    bool failShow = false;        // every show fails
    float countdownSeconds = 5;   // the close button appears after this much real time
    bool autoClose = false;       // nobody to press close (headless runs, tests): closes itself
    std::string overlayTemplate = "UI/TestAd";
};

// The desktop's ads service: no network and no vendor, but the same contract a phone's service
// keeps. Initialisation and loads answer a few frames later; a show covers the screen with the
// "UI/TestAd" template (a full-screen card with a countdown and a close button), pauses game time
// and keeps input from the game until it is closed, then reports completion.
class TestModeAds final : public AdsService, private EngineSystem {
public:
    explicit TestModeAds(TestModeAdsSettings settings = {});
    ~TestModeAds() override;
    TestModeAds(const TestModeAds&) = delete;
    TestModeAds& operator=(const TestModeAds&) = delete;

    bool IsSupported() const override { return m_Settings.supported; }
    bool IsInitialized() const override { return m_Initialized; }
    void Initialize(const std::string& gameId, bool testMode, bool enablePerPlacementLoad,
                    AdsInitializationListener* listener) override;
    void Load(const std::string& adUnitId, AdsLoadListener* listener) override;
    void Show(const std::string& adUnitId, AdsShowListener* listener) override;
    bool IsShowing() const override { return m_Showing; }
    void SetBannerPosition(BannerPosition position) override { m_BannerPosition = position; }
    void ShowBanner(const std::string& bannerId) override;
    void HideBanner(bool destroy) override;
    void Forget(const void* listener) override;

    // What the last initialisation was given (tests read it).
    const std::string& GameId() const { return m_GameId; }
    bool TestMode() const { return m_TestMode; }
    int InitializeCalls() const { return m_InitializeCalls; }
    // The cover while an ad shows, or null.
    GameObject* Overlay() const;
    bool CloseVisible() const;
    // Closes the showing ad as its close button does, once that button is visible.
    bool PressClose();
    const std::string& BannerShown() const { return m_Banner; }

private:
    enum class Kind : std::uint8_t { InitDone, InitFailed, Loaded, LoadFailed, ShowFailed };
    struct Pending {
        Kind kind;
        int frames;     // frames still to wait (initialisation)
        float seconds;  // real time still to wait (loads)
        std::string adUnitId;
        AdsInitializationError initError;
        AdsLoadError loadError;
        AdsShowError showError;
        std::string message;
        const void* listener;
        AdsInitializationListener* init;
        AdsLoadListener* load;
        AdsShowListener* show;
    };

    void OnUpdate(float dt) override;
    void Deliver(const Pending& p);
    void FailShow(const std::string& adUnitId, AdsShowListener* listener, AdsShowError error,
                  std::string message);
    // `act`: report the start and close when due (never inside the game's own Show call).
    void UpdateShowing(bool act);
    void Close(AdsShowCompletionState state);

    TestModeAdsSettings m_Settings;
    World& m_World;
    std::vector<Pending> m_Pending;
    std::vector<Pending> m_Due;
    std::vector<std::string> m_LoadedUnits;
    bool m_Initialized = false;
    bool m_Initializing = false;
    std::string m_GameId;
    bool m_TestMode = false;
    int m_InitializeCalls = 0;

    bool m_Showing = false;
    bool m_StartReported = false;
    std::string m_ShowingUnit;
    AdsShowListener* m_ShowListener = nullptr;
    Ref<GameObject> m_Overlay;
    float m_Remaining = 0;
    float m_TimeScaleBefore = 1;
    float m_Elapsed = 0;
    Ref<GameObject> m_Leaving;  // the last cover, fading out
    float m_LeavingAlpha = 0;
    int m_ShownSecond = -1;

    BannerPosition m_BannerPosition = BannerPosition::BottomCenter;
    std::string m_Banner;
};

}  // namespace engine
