#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace Korvane::Runner {

class LevelDefinition;

// Base of every object a level definition places: crowds, gates, traps, pick-ups. The level
// builder colours and scales it, and the level's reset renews it through ResetSpawnable().
class Spawnable : public engine::Component {
public:
    virtual void SetBaseColor(const engine::Color& baseColor);
    virtual void SetScale(const engine::Vector3& scale);
    virtual void ResetSpawnable();
    // Editing aid: rounds x and z to the definition's grid.
    virtual void SnapToGrid();

    engine::Vector3 SavedPosition() const { return m_Position; }
    engine::Color BaseColor() const { return m_BaseColor; }
    void SetLevelDefinition(LevelDefinition* definition);

    // Serialised (editor) fields.
    std::vector<engine::Ref<engine::MeshRenderer>> m_MeshRenderers;
    bool m_SnapToGrid = true;

protected:
    void Awake() override;
    void OnEnable() override;

    engine::Ref<engine::Transform> m_Transform;
    engine::Ref<LevelDefinition> m_LevelDefinition;
    engine::Vector3 m_Position{0.0f, 0.0f, 0.0f};
    engine::Color m_BaseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_PreviousGridSize = 0.0f;
};

}  // namespace Korvane::Runner
