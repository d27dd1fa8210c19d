#pragma once

#include <string>
#include <vector>

#include "flow/levels/AbstractLevelData.h"
#include "flow/states/AbstractState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace Korvane::Core {
class SceneController;
}

namespace Korvane::Runner {

class LevelDefinition;

// Builds a level from its definition in a fresh empty scene: the level's managers first (the bus,
// the camera, the runner's game manager), then the road and its objects.
class LoadLevelFromDef final : public Korvane::Core::AbstractState {
public:
    LoadLevelFromDef(Korvane::Core::SceneController* sceneController,
                     Korvane::Core::AbstractLevelData* levelData,
                     std::vector<engine::Ref<engine::GameObject>> managerTemplates);

    std::string Name() const override { return "LoadLevelFromDef"; }
    engine::Routine Execute() override;

    LevelDefinition* Definition() const;

private:
    engine::Ref<Korvane::Core::AbstractLevelData> m_LevelDefinition;
    Korvane::Core::SceneController* m_SceneController;
    std::vector<engine::Ref<engine::GameObject>> m_ManagerTemplates;
};

}  // namespace Korvane::Runner
