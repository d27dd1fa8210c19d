#include "platform/services/Social.h"

#include "platform/core/World.h"

namespace engine {
namespace {
struct SocialSlot {
    NullSocial null;
    std::unique_ptr<SocialService> installed;
};
SocialSlot& Slot() {
    return World::Get().Service<SocialSlot>();
}
}  // namespace

SocialService& SocialService::Current() {
    SocialSlot& slot = Slot();
    return slot.installed != nullptr ? *slot.installed : slot.null;
}
void SocialService::Install(std::unique_ptr<SocialService> service) {
    Slot().installed = std::move(service);
}

}  // namespace engine
