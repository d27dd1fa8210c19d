#pragma once

#include <memory>
#include <string>

#include "platform/core/Delegate.h"

namespace engine {

enum class ProgressionStatus { Undefined, Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

// An analytics service: design and progression events, a custom dimension, and remote
// configuration with a notice when it changes. Recording never waits on a network.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetCustomDimension01(const std::string& dimension) = 0;
    virtual void AddDesignEvent(const std::string& eventId) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01) = 0;
    // The remote configuration's value for `key`, or `fallback` when it has none.
    virtual std::string GetRemoteConfigsValueAsString(const std::string& key,
                                                      const std::string& fallback = "") const = 0;
    // Raised on the main thread each time the remote configuration changes.
    Delegate<> onRemoteConfigsUpdated;

    // The current world's service: the one the application installed, else a null service.
    static AnalyticsService& Current();
    static void Install(std::unique_ptr<AnalyticsService> service);
};

// Records nothing and has no remote configuration.
class NullAnalytics final : public AnalyticsService {
public:
    void Initialize() override { m_Initialized = true; }
    bool IsInitialized() const override { return m_Initialized; }
    void SetCustomDimension01(const std::string&) override {}
    void AddDesignEvent(const std::string&) override {}
    void AddProgressionEvent(ProgressionStatus, const std::string&) override {}
    std::string GetRemoteConfigsValueAsString(const std::string&,
                                              const std::string& fallback) const override {
        return fallback;
    }

private:
    bool m_Initialized = false;
};

}  // namespace engine
