#include "runner/TerrainGenerator.h"

#include <cmath>

#include "framework/pool/ObjectPool.h"
#include "framework/utils/Extend.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace MOLVE::Game {

namespace {

constexpr const char* kTilePaths[] = {"Prefabs/Road-Station-Left", "Prefabs/Road-Station-Right", "Prefabs/Road-Base"};

bool AnyGone(const std::vector<engine::Ref<engine::GameObject>>& list) {
    for (const auto& ref : list)
        if (ref.Get() == nullptr) return true;
    return false;
}

}  // namespace

const std::vector<engine::Ref<engine::GameObject>>& TerrainGenerator::terrains() {
    // Templates live as long as their world; a new world needs them loaded again.
    if (s_Terrains.empty() || AnyGone(s_Terrains)) {
        s_Terrains.clear();
        for (const char* path : kTilePaths) {
            engine::GameObject* tile = Extend::Load<engine::GameObject>(path);
            if (tile == nullptr) {
                Extend::Error(Extend::Colorful(std::string("road tile template missing: ") + path, "FFEB04"));
                continue;
            }
            s_Terrains.emplace_back(tile);
        }
    }
    return s_Terrains;
}

int TerrainGenerator::TemplateIndexOf(int draw, int templateCount) {
    if (templateCount <= 0) return -1;
    if (draw < 0) return 0;
    return draw < templateCount ? draw : templateCount - 1;
}

int TerrainGenerator::TileCountFor(float length) {
    float n = length / TerrainLength;
    if (std::fmod(length, TerrainLength) != 0.0f) n += 1.0f;
    n += 1.0f;
    int count = 0;
    for (int k = 0; static_cast<float>(k) < n; ++k) ++count;
    return count;
}

void TerrainGenerator::CreateTerrain(const TerrainDimensions& terrainDimensions,
                                     engine::Ref<engine::GameObject>& terrainGameObject) {
    if (engine::GameObject* old = terrainGameObject.Get()) engine::Destroy(old);
    // Tiles of a road left without ClearRoads are gone with their scene or still under the old
    // terrain; either way the pool must not get them back from here.
    s_Roads.clear();

    engine::GameObject* terrain = engine::GameObject::Create("Terrain");
    terrainGameObject = terrain;

    const auto& templates = terrains();
    const int templateCount = static_cast<int>(templates.size());
    if (templateCount == 0) return;

    const int tiles = TileCountFor(terrainDimensions.Length);
    s_Roads.reserve(static_cast<std::size_t>(tiles));
    for (int k = 0; k < tiles; ++k) {
        const int draw = engine::Random::Range(0, 2 * templateCount - 1);
        const engine::GameObject* original = templates[static_cast<std::size_t>(TemplateIndexOf(draw, templateCount))].Get();
        if (original == nullptr) continue;
        engine::GameObject* tile = MOLVE::Manager::ObjectPool::Instance()->Instantiate(*original, &terrain->transform());
        if (tile == nullptr) continue;
        tile->transform().SetLocalPosition(engine::Vector3(0.0f, 0.0f, static_cast<float>(k - 1) * TerrainLength));
        s_Roads.emplace_back(tile);
    }
}

void TerrainGenerator::ClearRoads() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& road : s_Roads) {
        if (engine::GameObject* tile = road.Get()) pool->Destory(tile);
    }
    s_Roads.clear();
}

}  // namespace MOLVE::Game
