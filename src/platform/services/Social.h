#pragma once

#include <functional>
#include <memory>

namespace engine {

// A social network service: initialised once, then told of the app's activation. Initialisation
// completes later, on the main thread, through the callback it was given.
class SocialService {
public:
    virtual ~SocialService() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
    virtual void ActivateApp() = 0;

    static SocialService& Current();
    static void Install(std::unique_ptr<SocialService> service);
};

// Never initialises: the callback runs at once and finds the service still uninitialised.
class NullSocial final : public SocialService {
public:
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()> onInitComplete) override {
        if (onInitComplete) onInitComplete();
    }
    void SetAdvertiserTrackingEnabled(bool) override {}
    void SetAutoLogAppEventsEnabled(bool) override {}
    void ActivateApp() override {}
};

}  // namespace engine
