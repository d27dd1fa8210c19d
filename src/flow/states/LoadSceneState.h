#pragma once

#include <functional>
#include <string>

#include "flow/states/AbstractState.h"

namespace Korvane::Core {

class SceneController;

// Loads a level scene (unloading the one before), then reports completion.
class LoadSceneState final : public AbstractState {
public:
    LoadSceneState(SceneController* sceneController, std::string scene, std::function<void()> onLoadCompleted)
        : m_Scene(std::move(scene)),
          m_SceneController(sceneController),
          m_OnLoadCompleted(std::move(onLoadCompleted)) {}
    std::string Name() const override { return "LoadSceneState: " + m_Scene; }
    engine::Routine Execute() override;

private:
    std::string m_Scene;
    SceneController* m_SceneController;
    std::function<void()> m_OnLoadCompleted;
};

}  // namespace Korvane::Core
