#include "flow/boot/LoadLevelFromDef.h"

#include "flow/scenes/SceneController.h"
#include "fx/art/ArtSceneManager.h"
#include "platform/core/Errors.h"
#include "platform/core/World.h"
#include "runner/GameManager.h"
#include "runner/LevelDefinition.h"

namespace Korvane::Runner {

LoadLevelFromDef::LoadLevelFromDef(Korvane::Core::SceneController* sceneController,
                                   Korvane::Core::AbstractLevelData* levelData,
                                   std::vector<engine::Ref<engine::GameObject>> managerTemplates)
    : m_LevelDefinition(dynamic_cast<LevelDefinition*>(levelData) != nullptr ? levelData : nullptr),
      m_SceneController(sceneController),
      m_ManagerTemplates(std::move(managerTemplates)) {}

LevelDefinition* LoadLevelFromDef::Definition() const {
    return static_cast<LevelDefinition*>(m_LevelDefinition.Get());
}

engine::Routine LoadLevelFromDef::Execute() {
    if (Definition() == nullptr) throw engine::InvalidOperation("m_LevelDefinition is null!");
    co_await m_SceneController->LoadNewScene("m_LevelDefinition");
    for (const auto& source : m_ManagerTemplates)
        if (const engine::GameObject* t = source.Get()) engine::Instantiate(*t);
    // The definition may have gone with a reload of the content while the scene was loading.
    LevelDefinition* definition = Definition();
    if (definition == nullptr) throw engine::InvalidOperation("m_LevelDefinition is null!");
    if (GameManager* game = GameManager::Instance()) game->LoadLevel(definition);
    if (ArtSceneManager* art = ArtSceneManager::Instance()) art->UpdateArtScene();
}

}  // namespace Korvane::Runner
