#include "platform/core/EngineServices.h"

namespace engine {
namespace {
// Numbers the worlds of this process; only ever counts up.
std::uint32_t g_LastEpoch = 0;

std::uint32_t NextEpoch() {
    if (++g_LastEpoch == 0) ++g_LastEpoch;  // 0 is never a live world's
    return g_LastEpoch;
}
}  // namespace

namespace detail {
EngineServices* g_CurrentServices = nullptr;

EngineServices& RequireServices() {
    if (g_CurrentServices == nullptr) throw InvalidOperation("no World exists");
    return *g_CurrentServices;
}
}  // namespace detail

EngineServices::EngineServices(World& owner, std::uint32_t seed)
    : world(owner), epoch(NextEpoch()), random(Random::StateFromSeed(seed)) {}

}  // namespace engine
