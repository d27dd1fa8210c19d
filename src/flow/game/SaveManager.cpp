#include "flow/game/SaveManager.h"

#include "platform/core/Fields.h"
#include "platform/core/KeyValueStore.h"

namespace Korvane::Runner {
namespace {
engine::KeyValueStore& Store() {
    return engine::KeyValueStore::Device();
}
}  // namespace

std::int32_t SaveManager::LevelProgress() {
    return Store().GetInt("LevelProgress", 0);
}
void SaveManager::SetLevelProgress(std::int32_t value) {
    Store().SetInt("LevelProgress", value);
}
std::int32_t SaveManager::Currency() {
    return Store().GetInt("Currency", 0);
}
void SaveManager::SetCurrency(std::int32_t value) {
    Store().SetInt("Currency", value);
}
float SaveManager::XP() {
    return Store().GetFloat("Xp", 0.0f);
}
void SaveManager::SetXP(float value) {
    Store().SetFloat("Xp", value);
}
std::int32_t SaveManager::QualityLevel() {
    return Store().GetInt("QualityLevel", 0);
}
void SaveManager::SetQualityLevel(std::int32_t value) {
    Store().SetInt("QualityLevel", value);
}
bool SaveManager::IsQualityLevelSaved() {
    return Store().HasKey("QualityLevel");
}

}  // namespace Korvane::Runner

CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::SaveManager)
