#include "flow/game/GameManager.h"

#include <algorithm>

#include "framework/utils/Extend.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::None:
            return "None";
        case GameState::Ready:
            return "Ready";
        case GameState::Playing:
            return "Playing";
        case GameState::Resume:
            return "Resume";
        case GameState::Pause:
            return "Pause";
        case GameState::Fail:
            return "Fail";
        case GameState::Complete:
            return "Complete";
    }
    return "Unknown";
}

namespace MOLVE::Manager {

namespace {
struct WorldGameState {
    GameState value = GameState::None;
};
}  // namespace

GameState& GameManager::CurrentState() {
    return engine::World::Get().Service<WorldGameState>().value;
}

GameState GameManager::State() {
    if (!engine::World::Exists()) return GameState::None;
    return CurrentState();
}

GameManager::GameManager() {
    engine::Time::SetTargetFrameRate(60);
}

bool GameManager::IsStateEqual(std::initializer_list<GameState> states) {
    return std::find(states.begin(), states.end(), CurrentState()) != states.end();
}

void GameManager::Switch(GameState state) {
    if (state == CurrentState()) return;
    Extend::Log(
        Extend::Colorful(std::string("游戏状态：切换") + GameStateName(state), engine::Color{1, 0, 1, 1}));
    if (auto it = StateActionMap.find(state); it != StateActionMap.end()) it->second.Invoke();
    onStateChange.Invoke(state);
    CurrentState() = state;
}

int GameManager::RegistStateAction(GameState state, std::function<void()> action) {
    return StateActionMap[state].Add(std::move(action));
}

void GameManager::RemoveStateAction(GameState state, int token) {
    if (auto it = StateActionMap.find(state); it != StateActionMap.end()) it->second.Remove(token);
}

int GameManager::RegistOnStateChangeAction(std::function<void(GameState)> handler) {
    if (!handler) return 0;
    handler(CurrentState());
    return onStateChange.Add(std::move(handler));
}

void GameManager::RemoveOnStateChangeAction(int token) {
    onStateChange.Remove(token);
}

}  // namespace MOLVE::Manager
