/*
 * Builds a level's road as a row of pooled tiles under a new "Terrain" object. CreateTerrain()
 * works out the tile count from the length, draws a template for each place and records every tile
 * it lays in s_Roads. ClearRoads() later reads that list to give the tiles back to the pool, so it
 * has to run before the next CreateTerrain(), which destroys the old terrain and empties the list.
 */
#include "runner/TerrainGenerator.h"

#include <cmath>

#include "framework/pool/ObjectPool.h"
#include "framework/utils/Extend.h"
#include "platform/core/Log.h"
#include "platform/core/NumberRange.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "runner/LevelDefinition.h"

namespace MOLVE::Game {

// Ties kMaxTiles to the longest level: 336 is 333 whole tiles plus 3. Changing the level limit or
// the tile length without the count stops the build.
static_assert(TerrainGenerator::kMaxTiles ==
                  static_cast<int>(Korvane::Runner::LevelDefinition::kMaxLevelLength /
                                   TerrainGenerator::TerrainLength) +
                      3,
              "one tile behind the start, one for the part-tile at the end, one past it");

namespace {

// The order matters: TemplateIndexOf() gives the surplus draws to the last entry, the plain road.
constexpr const char* kTilePaths[] = {"Prefabs/Road-Station-Left", "Prefabs/Road-Station-Right",
                                      "Prefabs/Road-Base"};

bool AnyGone(const std::vector<engine::Ref<engine::GameObject>>& list) {
    for (const auto& ref : list)
        if (ref.Get() == nullptr) return true;
    return false;
}

}  // namespace

const std::vector<engine::Ref<engine::GameObject>>& TerrainGenerator::terrains() {
    // Templates live as long as their world; a new world needs them loaded again.
    if (s_Terrains->empty() || AnyGone(s_Terrains.Get())) {
        s_Terrains->clear();
        for (const char* path : kTilePaths) {
            engine::GameObject* tile = Extend::Load<engine::GameObject>(path);
            if (tile == nullptr) {
                Extend::Error(Extend::Colorful(std::string("road tile template missing: ") + path, "FFEB04"));
                // A missing template is left out rather than stored as null, so the list may be
                // shorter than kTilePaths and callers must use its real size.
                continue;
            }
            s_Terrains->emplace_back(tile);
        }
    }
    return s_Terrains.Get();
}

// With 3 templates the draw runs from 0 to 4: 0 and 1 pick the two stations, while 2, 3 and 4 all
// pick the plain road, which is therefore laid three times in five on average.
int TerrainGenerator::TemplateIndexOf(int draw, int templateCount) {
    if (templateCount <= 0) return -1;
    if (draw < 0) return 0;
    return draw < templateCount ? draw : templateCount - 1;
}

// A length of 90 gives 3 + 1 = 4 tiles. A length of 100 gives 3.33 + 1 + 1 = 5.33, rounded up to
// 6.
int TerrainGenerator::TileCountFor(float length) {
    float n = length / TerrainLength;
    if (std::fmod(length, TerrainLength) != 0.0f) n += 1.0f;
    n += 1.0f;
    // A NaN or infinite length would never end the count; a huge one would lay tiles for ever.
    if (!(n > 0.0f)) return 0;
    // The cap is tested while the count is still a float, because converting a float too large for
    // an int is undefined. An infinite length ends here as well.
    if (n >= static_cast<float>(kMaxTiles)) return kMaxTiles;
    return static_cast<int>(std::ceil(n));
}

void TerrainGenerator::CreateTerrain(const TerrainDimensions& terrainDimensions,
                                     engine::Ref<engine::GameObject>& terrainGameObject) {
    if (engine::GameObject* old = terrainGameObject.Get()) engine::Destroy(old);
    // Tiles of a road left without ClearRoads are gone with their scene or still under the old
    // terrain; either way the pool must not get them back from here.
    s_Roads->clear();

    engine::GameObject* terrain = engine::GameObject::Create("Terrain");
    terrainGameObject = terrain;

    const auto& templates = terrains();
    const int templateCount = static_cast<int>(templates.size());
    // The caller still gets the new, empty terrain object when no template could be loaded.
    if (templateCount == 0) return;

    const int tiles = TileCountFor(terrainDimensions.Length);
    // The negated test also reports a NaN length, which a plain "greater than" would let pass.
    if (!(terrainDimensions.Length <= Korvane::Runner::LevelDefinition::kMaxLevelLength))
        engine::Log::Error("Terrain: a road of length " + engine::NumberText(terrainDimensions.Length) +
                           " is past the longest road (" +
                           engine::NumberText(Korvane::Runner::LevelDefinition::kMaxLevelLength) +
                           "); laying " + std::to_string(tiles) + " tiles");
    s_Roads->reserve(static_cast<std::size_t>(tiles));
    for (int k = 0; k < tiles; ++k) {
        const int draw = engine::Random::Range(0, 2 * templateCount - 1);
        const engine::GameObject* original =
            templates[static_cast<std::size_t>(TemplateIndexOf(draw, templateCount))].Get();
        if (original == nullptr) continue;
        engine::GameObject* tile =
            MOLVE::Manager::ObjectPool::Instance()->Instantiate(*original, &terrain->transform());
        if (tile == nullptr) continue;
        // The first tile sits at z = -30, behind the start, the second at 0 and the third at 30.
        tile->transform().SetLocalPosition(
            engine::Vector3(0.0f, 0.0f, static_cast<float>(k - 1) * TerrainLength));
        s_Roads->emplace_back(tile);
    }
}

void TerrainGenerator::ClearRoads() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& road : s_Roads.Get()) {
        // Tiles already destroyed read as null and are skipped, so the pool receives only living
        // ones.
        if (engine::GameObject* tile = road.Get()) pool->Destory(tile);
    }
    s_Roads->clear();
}

}  // namespace MOLVE::Game
