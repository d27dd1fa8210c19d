/*
 * Holds the current level's definition and the objects placed for it, behind a single registered
 * instance. SetLevelDefinition passes the road's width on to the bus, AddSpawnable fills the list,
 * and ResetSpawnables walks it to renew each object still there.
 */
#include "runner/LevelManager.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "runner/LevelDefinition.h"
#include "runner/PlayerController.h"
#include "runner/Spawnable.h"

namespace Korvane::Runner {

// Runs from both Awake and OnEnable, so a repeat call on the registered manager must do no harm. A
// second manager destroys its own object and leaves the first registered.
void LevelManager::ClaimInstance() {
    LevelManager* current = s_Instance.Get();
    if (current != nullptr && current != this) {
        engine::Destroy(&gameObject());
        return;
    }
    s_Instance = this;
}

void LevelManager::OnDestroy() {
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

Korvane::Runner::LevelDefinition* LevelManager::LevelDefinition() const {
    return m_LevelDefinition.Get();
}

void LevelManager::SetLevelDefinition(Korvane::Runner::LevelDefinition* definition) {
    m_LevelDefinition = definition;
    if (definition == nullptr) return;
    if (PlayerController* bus = PlayerController::Instance()) bus->SetMaxXPosition(definition->LevelWidth);
}

void LevelManager::AddSpawnable(Spawnable* spawnable) {
    if (spawnable != nullptr) m_ActiveSpawnables.emplace_back(spawnable);
}

void LevelManager::ResetSpawnables() {
    // The count is read once: a reset that places more objects does not reset those.
    const std::size_t count = m_ActiveSpawnables.size();
    // The size is checked again on each turn because a reset may also shorten the list.
    for (std::size_t i = 0; i < count && i < m_ActiveSpawnables.size(); ++i) {
        if (Spawnable* spawnable = m_ActiveSpawnables[i].Get()) spawnable->ResetSpawnable();
    }
}

}  // namespace Korvane::Runner

CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::LevelManager)
