#pragma once

#include <vector>

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "runner/LevelDefinition.h"

namespace Korvane::Runner {

class Spawnable;

// Builds a level from its definition (placed objects, road, markers) and owns its win and lose
// events.
class GameManager final : public engine::Component {
public:
    static GameManager* Instance() { return s_Instance.Get(); }
    bool IsPlaying() const { return m_IsPlaying; }

    void LoadLevel(LevelDefinition* levelDefinition);
    // Wall time the last LoadLevel took to build the level's objects, terrain and markers.
    double LastBuildMs() const { return m_LastBuildMs; }
    void StartGame();
    void ResetLevel();
    void UnloadCurrentLevel();
    void Win();
    void Lose();

    Korvane::Core::AbstractGameEvent* WinEvent() const { return m_WinEvent.Get(); }
    Korvane::Core::AbstractGameEvent* LoseEvent() const { return m_LoseEvent.Get(); }
    LevelDefinition* CurrentLevel() const { return m_CurrentLevel.Get(); }
    engine::GameObject* CurrentLevelGO() const { return m_CurrentLevelGO.Get(); }
    engine::GameObject* CurrentTerrainGO() const { return m_CurrentTerrainGO.Get(); }
    engine::GameObject* LevelMarkersGO() const { return m_LevelMarkersGO.Get(); }

    // Serialised (editor) fields.
    engine::Ref<Korvane::Core::AbstractGameEvent> m_WinEvent;
    engine::Ref<Korvane::Core::AbstractGameEvent> m_LoseEvent;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Each step builds one object into the variable it is given, replacing what it held.
    static bool LoadLevel(LevelDefinition* levelDefinition, engine::Ref<engine::GameObject>& levelGameObject);
    static void CreateTerrain(const LevelDefinition& levelDefinition,
                              engine::Ref<engine::GameObject>& terrainGameObject);
    static void PlaceLevelMarkers(const LevelDefinition& levelDefinition,
                                  engine::Ref<engine::GameObject>& levelMarkersGameObject);

    static inline engine::Ref<GameManager> s_Instance;
    engine::Ref<LevelDefinition> m_CurrentLevel;
    bool m_IsPlaying = false;
    double m_LastBuildMs = 0;
    engine::Ref<engine::GameObject> m_CurrentLevelGO;
    engine::Ref<engine::GameObject> m_CurrentTerrainGO;
    engine::Ref<engine::GameObject> m_LevelMarkersGO;
    std::vector<engine::Ref<Spawnable>> m_ActiveSpawnables;
};

}  // namespace Korvane::Runner
