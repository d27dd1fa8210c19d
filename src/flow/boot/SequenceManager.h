#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/events/AbstractGameEvent.h"
#include "flow/levels/AbstractLevelData.h"
#include "flow/scenes/SceneController.h"
#include "flow/states/IState.h"
#include "flow/states/StateMachine.h"
#include "framework/singleton/AbstractSingleton.h"
#include "platform/core/GameObject.h"

namespace Korvane::Gameplay {

// The spine of the game: builds the interface and the state graph (main menu; load, play and win
// state per level entry; the unload state), runs it, and ties it to the stored level number.
class SequenceManager final : public Korvane::Core::AbstractSingleton<SequenceManager> {
public:
    std::vector<engine::Ref<engine::GameObject>> m_PreloadedAssets;
    std::vector<engine::Ref<Korvane::Core::AbstractLevelData>> m_Levels;
    // Optional: every level asset whose path starts with this ("Levels/Level") joins the entries
    // after m_Levels, in name order, so a new level is one new file.
    std::string m_LevelsFrom;
    std::vector<engine::Ref<engine::GameObject>> m_LevelManagers;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_ContinueEvent;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_BackEvent;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_WinEvent;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_LoseEvent;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_PauseEvent;

    const std::vector<engine::Ref<Korvane::Core::AbstractLevelData>>& Levels() const { return m_Levels; }

    void Initialize();
    void InstantiatePreloadedAssets();
    void CollectLevels();
    void CreateLevelSequences();
    Korvane::Core::IState* CreateLevelState(const std::string& scenePath);
    Korvane::Core::IState* CreateLevelState(Korvane::Core::AbstractLevelData* levelData);
    Korvane::Core::IState* AddLevelPeripheralStates(Korvane::Core::IState* loadLevelState,
                                                    Korvane::Core::IState* quitState,
                                                    Korvane::Core::IState* lastState);
    void SetStartingLevel(int index);
    void OnGamePlayStarted(Korvane::Core::IState* current);
    void OnWinScreenDisplayed(Korvane::Core::IState* currentLevel);

    // How long the last frame of a level takes to dissolve into the next level.
    static constexpr float kDissolveSeconds = 0.45f;

    // For tests and the debug overlay.
    Korvane::Core::StateMachine& Machine() { return m_StateMachine; }
    Korvane::Core::IState* MainMenuState() const { return m_MainMenuState; }
    const std::vector<Korvane::Core::IState*>& LevelStates() const { return m_LevelStates; }
    Korvane::Core::IState* CurrentLevel() const { return m_CurrentLevel; }
    Korvane::Core::SceneController* Scenes() const { return m_SceneController.get(); }
    // The name of the state the machine is in ("MainMenu", "LoadSceneState: Scenes/L1", "Play 0",
    // "Win 0", "Unload").
    std::string CurrentStateName() const;

protected:
    void OnDestroy() override;
    void Update() override;

private:
    template <typename S, typename... Args>
    S* Make(Args&&... args);
    void LinkMainMenuTo(int index);
    void LeavePlayFor(int index);
    // True while the machine loads or plays entry `index` mod the entry count.
    bool IsAtEntry(int index) const;
    void ShowCompleteWhenLanded();
    static void HoldScreen();
    static void ReleaseScreen();

    Korvane::Core::StateMachine m_StateMachine;
    Korvane::Core::IState* m_MainMenuState = nullptr;
    std::vector<Korvane::Core::IState*> m_LevelStates;
    std::vector<Korvane::Core::IState*> m_PlayStates;  // beside m_LevelStates, same order
    Korvane::Core::IState* m_CurrentLevel = nullptr;
    std::unique_ptr<Korvane::Core::SceneController> m_SceneController;
    // The graph's states live as long as the manager.
    std::vector<std::unique_ptr<Korvane::Core::IState>> m_OwnedStates;
    int m_PendingStart = -1;
    bool m_CompletePending = false;
    int m_CompleteWaitFrames = 0;
};

}  // namespace Korvane::Gameplay
