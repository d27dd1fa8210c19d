#pragma once

#include <memory>
#include <string>

namespace engine {

// The platform the game runs on, as an ads or analytics service names it.
enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer };
const char* RuntimePlatformName(RuntimePlatform platform);

enum class AdsInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdsLoadError { Unknown, Initialize, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdsShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError,
    Unknown
};
enum class AdsShowCompletionState { Skipped, Completed, Unknown };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

const char* ErrorName(AdsInitializationError error);
const char* ErrorName(AdsLoadError error);
const char* ErrorName(AdsShowError error);
const char* StateName(AdsShowCompletionState state);

// The three listener interfaces of an ads service. A listener that goes away first tells the
// current service, so no callback reaches it afterwards.
class AdsInitializationListener {
public:
    virtual ~AdsInitializationListener();
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};

class AdsLoadListener {
public:
    virtual ~AdsLoadListener();
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, AdsLoadError error,
                                  const std::string& message) = 0;
};

class AdsShowListener {
public:
    virtual ~AdsShowListener();
    virtual void OnShowFailure(const std::string& placementId, AdsShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    virtual void OnShowComplete(const std::string& placementId, AdsShowCompletionState state) = 0;
};

// An ads service: initialised once with a game id, then loads and shows ad units by id. Every
// outcome comes back through a listener, later and on the main thread, never from inside the call.
class AdsService {
public:
    virtual ~AdsService() = default;

    virtual bool IsSupported() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, bool enablePerPlacementLoad,
                            AdsInitializationListener* listener) = 0;
    virtual void Load(const std::string& adUnitId, AdsLoadListener* listener) = 0;
    virtual void Show(const std::string& adUnitId, AdsShowListener* listener) = 0;
    // True while an ad covers the screen.
    virtual bool IsShowing() const { return false; }

    virtual void SetBannerPosition(BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& bannerId) = 0;
    virtual void HideBanner(bool destroy) = 0;

    // Drops every pending callback to `listener` (one of the three interfaces above).
    virtual void Forget(const void* listener) = 0;

    // The current world's service: the one the application installed, else a null service.
    static AdsService& Current();
    static void Install(std::unique_ptr<AdsService> service);
    // The platform the services report (LinuxPlayer unless the application says otherwise).
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
};

// Supports no platform and never initialises. Having no frame of its own, it answers a load or a
// show at once, inside the call, with a failure.
class NullAds final : public AdsService {
public:
    bool IsSupported() const override { return false; }
    bool IsInitialized() const override { return false; }
    void Initialize(const std::string&, bool, bool, AdsInitializationListener* listener) override;
    void Load(const std::string& adUnitId, AdsLoadListener* listener) override;
    void Show(const std::string& adUnitId, AdsShowListener* listener) override;
    void SetBannerPosition(BannerPosition) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(bool) override {}
    void Forget(const void*) override {}
};

}  // namespace engine
