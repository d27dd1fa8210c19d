/*
 * Keeps one ads service per world and gives the ads enums their names. Install places a service in
 * the world's slot, and Current returns it or a built-in null service, so callers always get a
 * usable object. Listeners report their own destruction to the installed service, which ties their
 * lifetime to its pending callbacks.
 */
#include "platform/services/Ads.h"

#include "platform/core/World.h"

namespace engine {
namespace {
struct AdsSlot {
    NullAds null;
    std::unique_ptr<AdsService> installed;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};
AdsSlot& Slot() {
    return World::Get().Service<AdsSlot>();
}

// Checks for the world and looks the slot up instead of calling Slot(), because a listener may be
// destroyed when there is no world. The null service is not told, as it keeps no listeners.
void ForgetListener(const void* listener) {
    if (!World::Exists()) return;
    if (AdsSlot* slot = World::Get().Services().services.Find<AdsSlot>())
        if (slot->installed != nullptr) slot->installed->Forget(listener);
}
}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Leaving out a
    // default case lets the compiler warn when a new enumerator is not handled.
    return "LinuxPlayer";
}

const char* ErrorName(AdsInitializationError error) {
    switch (error) {
        case AdsInitializationError::Unknown:
            return "UNKNOWN";
        case AdsInitializationError::InternalError:
            return "INTERNAL_ERROR";
        case AdsInitializationError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case AdsInitializationError::AdBlockerDetected:
            return "AD_BLOCKER_DETECTED";
    }
    return "UNKNOWN";
}

const char* ErrorName(AdsLoadError error) {
    switch (error) {
        case AdsLoadError::Unknown:
            return "UNKNOWN";
        case AdsLoadError::Initialize:
            return "INITIALIZE_FAILED";
        case AdsLoadError::InternalError:
            return "INTERNAL_ERROR";
        case AdsLoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case AdsLoadError::NoFill:
            return "NO_FILL";
        case AdsLoadError::Timeout:
            return "TIMEOUT";
    }
    return "UNKNOWN";
}

const char* ErrorName(AdsShowError error) {
    switch (error) {
        case AdsShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case AdsShowError::NotReady:
            return "NOT_READY";
        case AdsShowError::VideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case AdsShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case AdsShowError::NoConnection:
            return "NO_CONNECTION";
        case AdsShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case AdsShowError::InternalError:
            return "INTERNAL_ERROR";
        case AdsShowError::Unknown:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

const char* StateName(AdsShowCompletionState state) {
    switch (state) {
        case AdsShowCompletionState::Skipped:
            return "SKIPPED";
        case AdsShowCompletionState::Completed:
            return "COMPLETED";
        case AdsShowCompletionState::Unknown:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

// Passes the address of this interface part. An object implementing several listener interfaces
// has a different address for each, so a service must match the same interface pointer it was
// given.
AdsInitializationListener::~AdsInitializationListener() {
    ForgetListener(this);
}
AdsLoadListener::~AdsLoadListener() {
    ForgetListener(this);
}
AdsShowListener::~AdsShowListener() {
    ForgetListener(this);
}

// The reference holds only until the next Install, so fetch it again for each use.
AdsService& AdsService::Current() {
    AdsSlot& slot = Slot();
    return slot.installed != nullptr ? *slot.installed : slot.null;
}
// Destroys the previous service; a null pointer brings the null service back.
void AdsService::Install(std::unique_ptr<AdsService> service) {
    Slot().installed = std::move(service);
}
RuntimePlatform AdsService::Platform() {
    return Slot().platform;
}
void AdsService::SetPlatform(RuntimePlatform platform) {
    Slot().platform = platform;
}

void NullAds::Initialize(const std::string&, bool, bool, AdsInitializationListener*) {}
void NullAds::Load(const std::string& adUnitId, AdsLoadListener* listener) {
    // Runs before Load returns, so a caller must have its own state ready first, and retrying
    // straight from the callback would recurse.
    if (listener != nullptr) listener->OnAdFailedToLoad(adUnitId, AdsLoadError::Initialize, "no ads service");
}
void NullAds::Show(const std::string& adUnitId, AdsShowListener* listener) {
    if (listener != nullptr)
        listener->OnShowFailure(adUnitId, AdsShowError::NotInitialized, "no ads service");
}

}  // namespace engine
