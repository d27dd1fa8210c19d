#include "flow/states/UnloadLastSceneState.h"

#include "flow/scenes/SceneController.h"

namespace Korvane::Core {

engine::Routine UnloadLastSceneState::Execute() {
    co_await m_SceneController->UnloadLastScene();
}

}  // namespace Korvane::Core
