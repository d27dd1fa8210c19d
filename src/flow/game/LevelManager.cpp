#include "flow/game/LevelManager.h"

#include "platform/core/KeyValueStore.h"

namespace MOLVE::Manager {

LevelManager::LevelManager() : level(engine::KeyValueStore::Device().GetInt(LevelKey, 0)) {}

void LevelManager::RegistOnLevelChangeAction(std::function<void(std::int32_t)> handler) {
    if (!handler) return;
    handler(level);
    onLevelChange.Add(std::move(handler));
}

void LevelManager::SetLevel(std::int32_t value) {
    level = value;
    onLevelChange.Invoke(value);
    // Read after the handlers: one that sets the level again decides what is stored.
    engine::KeyValueStore::Device().SetInt(LevelKey, level);
}

}  // namespace MOLVE::Manager
