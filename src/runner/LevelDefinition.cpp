/*
 * Lists the fields that a level and its placed objects expose for serialisation, and copies one
 * level definition onto another. SpawnableObject has its own list, while the level's fields are in
 * the registration at the end. A new level field needs an entry there and a line in SaveValues.
 */
#include "runner/LevelDefinition.h"

namespace Korvane::Runner {

const engine::FieldList& LevelDefinition::SpawnableObject::SerializedFields() {
    using S = SpawnableObject;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const engine::FieldList fields{
        engine::SkipBroken(CROWDBUS_FIELD(S, SpawnableTemplate)),
        CROWDBUS_FIELD(S, Position),
        CROWDBUS_FIELD(S, EulerAngles),
        CROWDBUS_FIELD(S, Scale),
        CROWDBUS_FIELD(S, BaseColor),
        CROWDBUS_FIELD(S, SnapToGrid),
        CROWDBUS_FIELD(S, gateType),
        CROWDBUS_FIELD(S, value),
    };
    return fields;
}

void LevelDefinition::SaveValues(const LevelDefinition& updatedLevel) {
    if (&updatedLevel == this) return;
    Teaches = updatedLevel.Teaches;
    LevelLength = updatedLevel.LevelLength;
    LevelLengthBufferStart = updatedLevel.LevelLengthBufferStart;
    LevelLengthBufferEnd = updatedLevel.LevelLengthBufferEnd;
    LevelWidth = updatedLevel.LevelWidth;
    LevelThickness = updatedLevel.LevelThickness;
    SnapToGrid = updatedLevel.SnapToGrid;
    GridSize = updatedLevel.GridSize;
    TerrainMaterial = updatedLevel.TerrainMaterial;
    StartTemplate = updatedLevel.StartTemplate;
    EndTemplate = updatedLevel.EndTemplate;
    // The entries are copied, so this level's list can then change without touching the other's;
    // the references inside still name the same templates.
    Spawnables = updatedLevel.Spawnables;
}

}  // namespace Korvane::Runner

using Korvane::Runner::LevelDefinition;
// LevelLength must be above 0 and at most 10000, LevelWidth from 0 to 100, and Spawnables at most
// 2000 entries.
CROWDBUS_REGISTER_ASSET(
    Korvane::Runner::LevelDefinition, CROWDBUS_FIELD(LevelDefinition, Teaches),
    engine::InRange(CROWDBUS_FIELD(LevelDefinition, LevelLength),
                    engine::NumberRange::AboveUpTo(0.0, LevelDefinition::kMaxLevelLength)),
    CROWDBUS_FIELD(LevelDefinition, LevelLengthBufferStart),
    CROWDBUS_FIELD(LevelDefinition, LevelLengthBufferEnd),
    // A width of 0 is a straight road the bus cannot steer on, and is still played.
    engine::InRange(CROWDBUS_FIELD(LevelDefinition, LevelWidth),
                    engine::NumberRange::Closed(0.0, LevelDefinition::kMaxLevelWidth)),
    CROWDBUS_FIELD(LevelDefinition, LevelThickness), CROWDBUS_FIELD(LevelDefinition, SnapToGrid),
    CROWDBUS_FIELD(LevelDefinition, GridSize), CROWDBUS_FIELD(LevelDefinition, TerrainMaterial),
    CROWDBUS_FIELD(LevelDefinition, StartTemplate), CROWDBUS_FIELD(LevelDefinition, EndTemplate),
    engine::AtMost(CROWDBUS_FIELD(LevelDefinition, Spawnables), LevelDefinition::kMaxSpawnables))
