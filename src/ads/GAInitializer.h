#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/services/Analytics.h"

// Starts the analytics service, marks a player's very first launch, and logs the remote
// configuration's "Paving" value each time the service delivers new configuration.
class GAInitializer final : public engine::Component {
public:
    static constexpr const char* FirstInitGAPrefKey = "FirstInitGAPrefKey";
    static constexpr const char* Level = "Level_";
    static constexpr int LevelFormat = 3;  // at least three digits, zero-padded
    static constexpr const char* RemoteKey = "Paving";

    void Start() override;
    void OnDestroy() override;

    static void NewDesignEvent(const std::string& eventName);
    static void NewProgressionEvent(engine::ProgressionStatus progressionStatus, int progress);
    static void FetchRemoteValue();
    // "Level_" and progress in at least three zero-padded digits: 7 gives Level_007.
    static std::string ProgressionName(int progress);

private:
    int m_UpdatedToken = 0;
};
