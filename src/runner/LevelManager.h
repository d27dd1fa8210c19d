#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace Korvane::Runner {

class LevelDefinition;
class Spawnable;

// The object of one built level: it holds every placed object and renews them on a reset.
class LevelManager final : public engine::Component {
public:
    static LevelManager* Instance() { return s_Instance.Get(); }

    Korvane::Runner::LevelDefinition* LevelDefinition() const;
    // Also gives the bus its steering limit, half the road's width.
    void SetLevelDefinition(Korvane::Runner::LevelDefinition* definition);

    void AddSpawnable(Spawnable* spawnable);
    void ResetSpawnables();
    const std::vector<engine::Ref<Spawnable>>& ActiveSpawnables() const { return m_ActiveSpawnables; }

protected:
    void Awake() override { ClaimInstance(); }
    void OnEnable() override { ClaimInstance(); }
    void OnDestroy() override;

private:
    void ClaimInstance();

    static inline engine::Ref<LevelManager> s_Instance;
    engine::Ref<Korvane::Runner::LevelDefinition> m_LevelDefinition;
    std::vector<engine::Ref<Spawnable>> m_ActiveSpawnables;
};

}  // namespace Korvane::Runner
