#pragma once

#include <string>

#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace Korvane::Core {

// Keeps at most one level scene loaded beside the boot scene, which is never unloaded.
class SceneController {
public:
    explicit SceneController(engine::Scene neverUnloadScene)
        : m_LastScene(neverUnloadScene), m_NeverUnloadScene(neverUnloadScene) {}

    engine::Routine LoadScene(std::string scene);
    engine::Routine LoadNewScene(std::string scene);
    engine::Routine UnloadScene(engine::Scene scene);
    engine::Routine LoadSceneAdditive(std::string scenePath);
    void LoadNewSceneAdditive(const std::string& sceneName);
    engine::Routine UnloadLastScene();

    engine::Scene LastScene() const { return m_LastScene; }

private:
    engine::Scene m_LastScene;
    engine::Scene m_NeverUnloadScene;
};

}  // namespace Korvane::Core
