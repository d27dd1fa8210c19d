#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/WorldLocal.h"

namespace MOLVE::Game {

// Lays the road of a level from random 30-unit tiles taken from the pool; two of the three tiles
// carry a roadside station.
class TerrainGenerator {
public:
    struct TerrainDimensions {
        float Width = 0.0f;
        float Length = 0.0f;
        float StartBuffer = 0.0f;
        float EndBuffer = 0.0f;
        float Thickness = 0.0f;
    };

    static constexpr float TerrainLength = 30.0f;
    // The tiles of the longest road a level may have; no road gets more.
    static constexpr int kMaxTiles = 336;

    // The tile templates: left-station, right-station, plain road. Loaded on first use and again
    // whenever one of them is gone (a new world).
    static const std::vector<engine::Ref<engine::GameObject>>& terrains();
    // The tiles of the current road, in the order laid.
    static const std::vector<engine::Ref<engine::GameObject>>& roads() { return s_Roads.Get(); }

    static void CreateTerrain(const TerrainDimensions& terrainDimensions,
                              engine::Ref<engine::GameObject>& terrainGameObject);
    // Returns every tile of the road to the pool, in order, and forgets them.
    static void ClearRoads();

    // Which template a draw r in [0, 2 * count - 1) picks: r clamped to the last template.
    static int TemplateIndexOf(int draw, int templateCount);
    // How many tiles a road of this length gets (one behind the start line, one past the end).
    static int TileCountFor(float length);

private:
    TerrainGenerator() = delete;
    // The world's templates and tiles.
    static inline engine::WorldLocal<std::vector<engine::Ref<engine::GameObject>>, struct TerrainTemplatesTag>
        s_Terrains;
    static inline engine::WorldLocal<std::vector<engine::Ref<engine::GameObject>>, struct TerrainRoadsTag>
        s_Roads;
};

}  // namespace MOLVE::Game
