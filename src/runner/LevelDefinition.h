#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/levels/AbstractLevelData.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Material.h"
#include "runner/GateType.h"

namespace Korvane::Runner {

// One level as authored content: the road's size, its two markers and the objects placed on it.
// A file is {"asset": "Korvane::Runner::LevelDefinition", ...} under Resources/Levels.
class LevelDefinition final : public Korvane::Core::AbstractLevelData {
public:
    // One placed object; entries without a template are skipped when the level is built.
    class SpawnableObject {
    public:
        engine::Ref<engine::GameObject> SpawnableTemplate;
        engine::Vector3 Position{0.0f, 0.0f, 0.0f};
        engine::Vector3 EulerAngles{0.0f, 0.0f, 0.0f};
        engine::Vector3 Scale{1.0f, 1.0f, 1.0f};
        engine::Color BaseColor{1.0f, 1.0f, 1.0f, 1.0f};
        bool SnapToGrid = true;
        MOLVE::Game::GateType gateType = MOLVE::Game::GateType::None;
        std::int32_t value = 0;

        static const engine::FieldList& SerializedFields();
    };

    // What content may ask for; the loader refuses a level past these, and the code that builds a
    // level stays within them whatever a definition holds.
    static constexpr float kMaxLevelLength = 10000.0f;
    static constexpr float kMaxLevelWidth = 100.0f;
    static constexpr std::size_t kMaxSpawnables = 2000;

    // What the level brings in or asks of the player, for whoever edits the levels; never shown.
    std::string Teaches;
    float LevelLength = 100.0f;
    float LevelLengthBufferStart = 5.0f;
    float LevelLengthBufferEnd = 5.0f;
    float LevelWidth = 5.0f;
    float LevelThickness = 0.1f;
    bool SnapToGrid = true;
    float GridSize = 1.0f;
    engine::Ref<engine::Material> TerrainMaterial;
    engine::Ref<engine::GameObject> StartTemplate;
    engine::Ref<engine::GameObject> EndTemplate;
    std::vector<SpawnableObject> Spawnables;

    // Editing aid: takes over every field of another definition.
    void SaveValues(const LevelDefinition& updatedLevel);
};

}  // namespace Korvane::Runner
