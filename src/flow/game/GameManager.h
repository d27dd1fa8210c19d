#pragma once

#include <functional>
#include <initializer_list>
#include <map>

#include "flow/game/GameState.h"
#include "framework/singleton/Singleton.h"
#include "platform/core/Delegate.h"

namespace MOLVE::Manager {

// The framework's general game-state switch. The game's flow runs on its state machine, so
// nothing switches this one in play and it stays None.
class GameManager final : public Singleton<GameManager> {
public:
    static GameState State();
    static bool IsStateEqual(std::initializer_list<GameState> states);

    void Switch(GameState state);
    // Tokens identify registrations for removal (C++ callables have no identity of their own).
    int RegistStateAction(GameState state, std::function<void()> action);
    void RemoveStateAction(GameState state, int token);
    int RegistOnStateChangeAction(std::function<void(GameState)> handler);
    void RemoveOnStateChangeAction(int token);

private:
    friend class Singleton<GameManager>;
    GameManager();

    // The current world's state (None in a new world).
    static GameState& CurrentState();
    std::map<GameState, engine::Delegate<>> StateActionMap;
    engine::Delegate<GameState> onStateChange;
};

}  // namespace MOLVE::Manager
