#include "flow/states/LoadSceneState.h"

#include "flow/scenes/SceneController.h"

namespace Korvane::Core {

engine::Routine LoadSceneState::Execute() {
    co_await m_SceneController->LoadScene(m_Scene);
    if (m_OnLoadCompleted) m_OnLoadCompleted();
}

}  // namespace Korvane::Core
