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

EngineServices::EngineServices(World& owner, std::uint32_t seed, PathState paths, KeyValueStore* deviceStore)
    : world(owner),
      epoch(NextEpoch()),
      random(Random::StateFromSeed(seed)),
      paths(std::move(paths)),
      ownStore(deviceStore == nullptr ? std::make_unique<KeyValueStore>() : nullptr),
      store(deviceStore == nullptr ? *ownStore : *deviceStore) {}

}  // namespace engine
