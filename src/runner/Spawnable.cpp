/*
 * Gives placed level objects their shared behaviour: finding their renderers, remembering a base
 * colour and position, and snapping to the grid. Awake() gathers the renderers and moves the
 * object under the level manager, and OnEnable() then records where it stands. SetBaseColor() and
 * ResetSpawnable() do nothing here and are there for derived types to override.
 */
#include "runner/Spawnable.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "runner/LevelDefinition.h"
#include "runner/LevelManager.h"

namespace Korvane::Runner {

void Spawnable::Awake() {
    m_Transform = &transform();
    // A list filled in the editor wins; the children are searched only when it is empty.
    if (m_MeshRenderers.empty()) {
        std::vector<engine::MeshRenderer*> found;
        gameObject().GetComponentsInChildren(found, true);
        for (engine::MeshRenderer* renderer : found) m_MeshRenderers.emplace_back(renderer);
    }
    if (!m_MeshRenderers.empty()) {
        // Only the first renderer decides the base colour. Without one, or without a shared
        // material, it stays white.
        if (engine::MeshRenderer* first = m_MeshRenderers.front().Get()) {
            if (const engine::Material* shared = first->sharedMaterial()) m_BaseColor = shared->color;
        }
    }
    if (LevelManager* manager = LevelManager::Instance()) transform().SetParent(&manager->transform(), true);
}

void Spawnable::OnEnable() {
    m_Transform = &transform();
    // A snapshot: moving the object later leaves SavedPosition() unchanged until the next enable
    // or SnapToGrid().
    m_Position = transform().Position();
}

void Spawnable::SetBaseColor(const engine::Color& /*baseColor*/) {}

void Spawnable::SetScale(const engine::Vector3& scale) {
    transform().SetLocalScale(scale);
}

void Spawnable::ResetSpawnable() {}

void Spawnable::SnapToGrid() {
    const LevelDefinition* definition = m_LevelDefinition.Get();
    if (definition == nullptr || !definition->SnapToGrid || !m_SnapToGrid) return;
    const float grid = definition->GridSize;
    // Written as a negation so that a NaN grid is refused along with zero and negative ones,
    // before the divisions below.
    if (!(grid > 0.0f)) return;
    engine::Vector3 position = transform().Position();
    // With a grid of 2, x = 4.6 becomes 2.3, rounds to 2 and lands on 4. The height is left alone.
    position.x = engine::Mathf::Round(position.x / grid) * grid;
    position.z = engine::Mathf::Round(position.z / grid) * grid;
    transform().SetPosition(position);
    m_Position = position;
    m_PreviousGridSize = grid;
}

void Spawnable::SetLevelDefinition(LevelDefinition* definition) {
    // Null is ignored, so an earlier definition stays in place.
    if (definition != nullptr) m_LevelDefinition = definition;
}

}  // namespace Korvane::Runner
