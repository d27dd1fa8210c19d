#include "flow/game/LevelManager.h"

#include "framework/storage/PrefsHelp.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/MathUtil.h"

namespace MOLVE::Manager {

// The level number picks a level entry by remainder: it must never be negative.
LevelManager::LevelManager() : level(PrefsHelp::GetCount(LevelKey)) {}

void LevelManager::RegistOnLevelChangeAction(std::function<void(std::int32_t)> handler) {
    if (!handler) return;
    handler(level);
    onLevelChange.Add(std::move(handler));
}

void LevelManager::NextLevel() {
    SetLevel(engine::SaturatingAdd(level, 1));
}

void LevelManager::SetLevel(std::int32_t value) {
    level = value;
    onLevelChange.Invoke(value);
    // Read after the handlers: one that sets the level again decides what is stored.
    engine::KeyValueStore::Device().SetInt(LevelKey, level);
}

}  // namespace MOLVE::Manager
