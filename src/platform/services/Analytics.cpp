/*
 * Keeps one analytics service per world, with a null one standing in until the application
 * installs its own, and names the progression statuses.
 */
#include "platform/services/Analytics.h"

#include "platform/core/World.h"

namespace engine {
namespace {
struct AnalyticsSlot {
    NullAnalytics null;
    std::unique_ptr<AnalyticsService> installed;
};
AnalyticsSlot& Slot() {
    return World::Get().Service<AnalyticsSlot>();
}
}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "Undefined";
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

AnalyticsService& AnalyticsService::Current() {
    AnalyticsSlot& slot = Slot();
    return slot.installed != nullptr ? *slot.installed : slot.null;
}
void AnalyticsService::Install(std::unique_ptr<AnalyticsService> service) {
    // The previous service is destroyed here, so a reference from Current must not be kept across
    // this call. A null pointer restores the null service.
    Slot().installed = std::move(service);
}

}  // namespace engine
