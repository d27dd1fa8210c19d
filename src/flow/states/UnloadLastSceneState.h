#pragma once

#include "flow/states/AbstractState.h"

namespace Korvane::Core {

class SceneController;

class UnloadLastSceneState final : public AbstractState {
public:
    explicit UnloadLastSceneState(SceneController* sceneController) : m_SceneController(sceneController) {}
    engine::Routine Execute() override;

private:
    SceneController* m_SceneController;
};

}  // namespace Korvane::Core
