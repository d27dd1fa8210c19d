#include "flow/scenes/SceneController.h"

#include "platform/core/Errors.h"
#include "platform/core/SceneManager.h"

namespace Korvane::Core {

engine::Routine SceneController::LoadScene(std::string scene) {
    if (scene.empty()) throw engine::ArgumentError("scene is invalid!");
    co_await UnloadLastScene();
    co_await LoadSceneAdditive(scene);
}

engine::Routine SceneController::LoadNewScene(std::string scene) {
    if (scene.empty()) throw engine::ArgumentError("scene is invalid!");
    co_await UnloadLastScene();
    LoadNewSceneAdditive(scene);
}

engine::Routine SceneController::UnloadLastScene() {
    if (!(m_LastScene == m_NeverUnloadScene)) co_await UnloadScene(m_LastScene);
}

engine::Routine SceneController::UnloadScene(engine::Scene scene) {
    // The scene asked for, not the last one: they are the same in the game's own use.
    if (!scene.IsValid() || !scene.IsLoaded()) co_return;
    const engine::AsyncOperation op = engine::SceneManager::UnloadSceneAsync(scene);
    while (!op.IsDone()) co_await engine::NextFrame{};
}

engine::Routine SceneController::LoadSceneAdditive(std::string scenePath) {
    const engine::AsyncOperation op =
        engine::SceneManager::LoadSceneAsync(scenePath, engine::LoadSceneMode::Additive);
    if (op.Failed())
        throw engine::InvalidOperation("Scene '" + scenePath + "' could not be loaded: no such scene");
    while (!op.IsDone()) co_await engine::NextFrame{};
    m_LastScene = engine::SceneManager::GetSceneByPath(scenePath);
    engine::SceneManager::SetActiveScene(m_LastScene);
}

void SceneController::LoadNewSceneAdditive(const std::string& sceneName) {
    m_LastScene = engine::SceneManager::CreateScene(sceneName);
    engine::SceneManager::SetActiveScene(m_LastScene);
}

}  // namespace Korvane::Core
