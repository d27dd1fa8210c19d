/*
 * Builds a playable level out of a LevelDefinition and takes it down again. The public LoadLevel
 * runs three static steps in order, for the placed objects, the terrain and the markers; each puts
 * its result into the holder it is given. It then resets the bus and the spawnables and marks the
 * game as playing. StartGame repeats just that last part on the level already built. Win and Lose
 * raise the assigned events and leave the level as it is.
 */
#include "runner/GameManager.h"

#include <algorithm>
#include <chrono>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "framework/pool/ObjectPool.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "runner/Gate.h"
#include "runner/ILevelEnd.h"
#include "runner/LevelDefinition.h"
#include "runner/LevelManager.h"
#include "runner/PlayerController.h"
#include "runner/Spawnable.h"
#include "runner/TerrainGenerator.h"

namespace Korvane::Runner {

namespace {

// The holder is cleared at once, so no later code reaches the old object through it. An empty
// holder is fine.
void DestroyIfPresent(engine::Ref<engine::GameObject>& holder) {
    if (engine::GameObject* old = holder.Get()) engine::Destroy(old);
    holder = nullptr;
}

}  // namespace

// The first instance stays. A later one destroys its whole game object, not just this component.
void GameManager::Awake() {
    GameManager* current = s_Instance.Get();
    if (current != nullptr && current != this) {
        engine::Destroy(&gameObject());
        return;
    }
    s_Instance = this;
}

void GameManager::OnDestroy() {
    // The test matters for a duplicate turned away in Awake: its destruction must not clear the
    // reference to the instance in use.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

void GameManager::LoadLevel(LevelDefinition* levelDefinition) {
    const auto started = std::chrono::steady_clock::now();
    m_CurrentLevel = levelDefinition;
    // A pool that ran full in the last level may say so again in this one.
    MOLVE::Manager::ObjectPool::Instance()->RearmOverflowNotices();
    // A null definition stops here, before the old objects are touched and before the dereferences
    // below. The playing flag and the last build time then keep their values.
    if (!LoadLevel(levelDefinition, m_CurrentLevelGO)) return;
    CreateTerrain(*levelDefinition, m_CurrentTerrainGO);
    PlaceLevelMarkers(*levelDefinition, m_LevelMarkersGO);
    // The reset reaches the spawnables through LevelManager::Instance, and the build creates that
    // manager, so the order matters.
    ResetLevel();
    m_IsPlaying = true;
    m_LastBuildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void GameManager::StartGame() {
    ResetLevel();
    m_IsPlaying = true;
}

// Bus and manager are tested separately, so a missing one does not keep the other from being
// reset.
void GameManager::ResetLevel() {
    if (PlayerController* bus = PlayerController::Instance()) bus->ResetPlayer();
    if (LevelManager* manager = LevelManager::Instance()) manager->ResetSpawnables();
}

void GameManager::UnloadCurrentLevel() {
    DestroyIfPresent(m_CurrentLevelGO);
    DestroyIfPresent(m_LevelMarkersGO);
    DestroyIfPresent(m_CurrentTerrainGO);
    m_CurrentLevel = nullptr;
}

void GameManager::Win() {
    // Without an assigned event this does nothing.
    if (Korvane::Core::AbstractGameEvent* e = m_WinEvent.Get()) e->Raise();
}

void GameManager::Lose() {
    if (Korvane::Core::AbstractGameEvent* e = m_LoseEvent.Get()) e->Raise();
}

bool GameManager::LoadLevel(LevelDefinition* levelDefinition,
                            engine::Ref<engine::GameObject>& levelGameObject) {
    if (levelDefinition == nullptr) {
        Extend::Error("Invalid Level!");
        return false;
    }
    DestroyIfPresent(levelGameObject);

    engine::GameObject* level = engine::GameObject::Create("LevelManager");
    levelGameObject = level;
    LevelManager* manager = level->AddComponent<LevelManager>();
    manager->SetLevelDefinition(levelDefinition);

    // A definition filled from code is not checked by the loader; one frame never builds more.
    const std::vector<LevelDefinition::SpawnableObject>& entries = levelDefinition->Spawnables;
    if (entries.size() > LevelDefinition::kMaxSpawnables)
        engine::Log::Error("LevelManager: the level places " + std::to_string(entries.size()) +
                           " objects; only the first " + std::to_string(LevelDefinition::kMaxSpawnables) +
                           " are built");
    // Entries past the limit are left out in list order, and the level still counts as loaded.
    const std::size_t count = std::min(entries.size(), LevelDefinition::kMaxSpawnables);
    for (std::size_t i = 0; i < count; ++i) {
        const LevelDefinition::SpawnableObject& entry = entries[i];
        const engine::GameObject* original = entry.SpawnableTemplate.Get();
        // An entry with an empty template is skipped and the rest are still built.
        if (original == nullptr) continue;
        engine::GameObject* copy =
            engine::Instantiate(*original, entry.Position, engine::Quat::Euler(entry.EulerAngles), nullptr);
        if (copy == nullptr) continue;
        // A copy without a Spawnable still becomes part of the level, but it gets no colour or
        // scale from the entry and the manager is not told of it.
        if (auto* spawnable = copy->GetComponent<Spawnable>()) {
            spawnable->SetBaseColor(entry.BaseColor);
            spawnable->SetScale(entry.Scale);
            spawnable->SetLevelDefinition(levelDefinition);
            manager->AddSpawnable(spawnable);
            if (auto* gate = dynamic_cast<MOLVE::Game::Gate*>(spawnable)) {
                // Type and value are set before Init, so Init already finds this entry's values.
                gate->type = entry.gateType;
                gate->value = entry.value;
                gate->Init();
            }
        }
        // Ties the copy to the level object, the one DestroyIfPresent acts on when the level is
        // replaced or unloaded.
        copy->transform().SetParent(&level->transform(), true);
    }
    return true;
}

void GameManager::CreateTerrain(const LevelDefinition& levelDefinition,
                                engine::Ref<engine::GameObject>& terrainGameObject) {
    MOLVE::Game::TerrainGenerator::TerrainDimensions dimensions;
    dimensions.Width = levelDefinition.LevelWidth;
    dimensions.Length = levelDefinition.LevelLength;
    dimensions.StartBuffer = levelDefinition.LevelLengthBufferStart;
    dimensions.EndBuffer = levelDefinition.LevelLengthBufferEnd;
    dimensions.Thickness = levelDefinition.LevelThickness;
    // The old terrain is not destroyed here, unlike in the other two steps: the generator gets the
    // holder itself.
    MOLVE::Game::TerrainGenerator::CreateTerrain(dimensions, terrainGameObject);
}

// Markers keep their template's own x and y, while z comes from the level: 0 for the start and the
// level's length for the end. An end template at (0, 1.5, 7) in a level 200 long is placed at (0,
// 1.5, 200). Either template may be missing.
void GameManager::PlaceLevelMarkers(const LevelDefinition& levelDefinition,
                                    engine::Ref<engine::GameObject>& levelMarkersGameObject) {
    DestroyIfPresent(levelMarkersGameObject);
    engine::GameObject* markers = engine::GameObject::Create("Level Markers");
    levelMarkersGameObject = markers;

    if (const engine::GameObject* start = levelDefinition.StartTemplate.Get()) {
        const engine::Vector3 own = start->transform().LocalPosition();
        engine::GameObject* copy = engine::Instantiate(*start, engine::Vector3(own.x, own.y, 0.0f),
                                                       engine::Quat::Identity(), nullptr);
        if (copy != nullptr) copy->transform().SetParent(&markers->transform(), true);
    }
    if (const engine::GameObject* end = levelDefinition.EndTemplate.Get()) {
        const engine::Vector3 own = end->transform().LocalPosition();
        engine::GameObject* copy =
            engine::Instantiate(*end, engine::Vector3(own.x, own.y, levelDefinition.LevelLength),
                                engine::Quat::Identity(), nullptr);
        if (copy == nullptr) return;
        copy->transform().SetParent(&markers->transform(), true);
        // An end marker without an ILevelEnd component is placed all the same, just without
        // stations.
        if (auto* levelEnd = copy->GetComponent<ILevelEnd>()) levelEnd->CreateStations(20);
    }
}

}  // namespace Korvane::Runner

using Korvane::Runner::GameManager;
// Only the two event references are registered as fields; the remaining members are filled while
// the game runs.
CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::GameManager, CROWDBUS_FIELD(GameManager, m_WinEvent),
                            CROWDBUS_FIELD(GameManager, m_LoseEvent))
