/*
 * Starts analytics and offers static helpers for sending design and progression events, each of
 * which is also logged. Start subscribes to configuration updates, initialises the service, then
 * handles the first-launch marker kept in the preferences; OnDestroy undoes the subscription. The
 * helpers use the current service directly, so callers need no instance.
 */
#include "ads/GAInitializer.h"

#include <cstdio>

#include "framework/storage/PrefsHelp.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"

namespace {
std::string Padded(int progress) {
    char digits[16];
    // D3 of a negative number keeps its sign before the padded digits (-7 gives -007).
    if (progress < 0) {
        // Widened before negating, because the smallest int has no positive counterpart in int.
        std::snprintf(digits, sizeof digits, "-%03lld", -static_cast<long long>(progress));
    } else {
        std::snprintf(digits, sizeof digits, "%03d", progress);
    }
    return digits;
}
}  // namespace

void GAInitializer::Start() {
    engine::AnalyticsService& analytics = engine::AnalyticsService::Current();
    // Subscribed before Initialize, so an update delivered during initialisation is not missed.
    m_UpdatedToken = analytics.onRemoteConfigsUpdated.Add([] { FetchRemoteValue(); });
    analytics.Initialize();
    // The stored flag limits the new-user tag and event to one launch for as long as the
    // preferences are kept.
    if (PrefsHelp::GetInt(FirstInitGAPrefKey) != 0) return;
    analytics.SetCustomDimension01("new_user_tag");
    NewDesignEvent("PlayerFirstLoadGame");
    PrefsHelp::Save(FirstInitGAPrefKey, 1);
}

void GAInitializer::OnDestroy() {
    // Zero stands for no subscription, as when the component is destroyed before Start ran.
    if (m_UpdatedToken != 0)
        engine::AnalyticsService::Current().onRemoteConfigsUpdated.Remove(m_UpdatedToken);
    m_UpdatedToken = 0;
}

void GAInitializer::NewDesignEvent(const std::string& eventName) {
    engine::AnalyticsService::Current().AddDesignEvent(eventName);
    Extend::Log("===>GADesignEvent:" + eventName);
}

std::string GAInitializer::ProgressionName(int progress) {
    return Level + Padded(progress);
}

void GAInitializer::NewProgressionEvent(engine::ProgressionStatus progressionStatus, int progress) {
    engine::AnalyticsService::Current().AddProgressionEvent(progressionStatus, ProgressionName(progress));
    Extend::Log(std::string("===>GAProgressEvent:") + engine::ProgressionStatusName(progressionStatus) + "_" +
                Padded(progress));
}

void GAInitializer::FetchRemoteValue() {
    Extend::Log("Paving:" + engine::AnalyticsService::Current().GetRemoteConfigsValueAsString(RemoteKey));
}

CROWDBUS_REGISTER_COMPONENT(GAInitializer)
