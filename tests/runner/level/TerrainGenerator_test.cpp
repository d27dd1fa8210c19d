/*
 * Checks how TerrainGenerator covers a level with road tiles 30 units long. The first tests look
 * at the pure count and index functions; the fixture tests lay real roads with Lay and inspect the
 * static list behind `roads()`. That list is shared by successive roads, so tests that lay several
 * in a row either clear it and step the world or check that a new road replaces the old one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "LevelTestSupport.h"
#include "framework/pool/ObjectPool.h"
#include "platform/core/Log.h"
#include "runner/TerrainGenerator.h"

using MOLVE::Game::TerrainGenerator;

namespace {

class TerrainTest : public LevelWorldTest {
protected:
    void Lay(float length) {
        TerrainGenerator::TerrainDimensions dimensions;
        dimensions.Length = length;
        dimensions.Width = 5;
        TerrainGenerator::CreateTerrain(dimensions, terrain);
    }
    // Handed to CreateTerrain on each call, so the next Lay passes the previous road's terrain
    // back in.
    engine::Ref<engine::GameObject> terrain;
};

}  // namespace

// The rows fit one rule: a whole multiple of 30 gets length / 30 + 1 tiles, other lengths the
// quotient rounded up plus 2. So 90 gives 3 + 1 = 4, and 91 gives 4 + 2 = 6.
TEST(TerrainGeneratorCounts, TilesCoverTheRoadFromOneTileBehindTheStart) {
    const struct {
        float length;
        int tiles;
    } cases[] = {{90, 4}, {91, 6}, {100, 6}, {300, 11}, {30, 2}, {29, 3}};
    for (const auto& c : cases) EXPECT_EQ(TerrainGenerator::TileCountFor(c.length), c.tiles) << c.length;
}

// Huge and infinite lengths stop at kMaxTiles, while NaN and hugely negative ones give 0. The rule
// still holds near zero: -5 / 30 rounds up to 0, plus 2 is 2.
TEST(TerrainGeneratorCounts, LengthsNoLevelMayHaveStillGiveAnEndingCount) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float length;
        int tiles;
    } cases[] = {
        {Korvane::Runner::LevelDefinition::kMaxLevelLength, TerrainGenerator::kMaxTiles},
        {9999, TerrainGenerator::kMaxTiles},
        {1e9f, TerrainGenerator::kMaxTiles},
        {1e38f, TerrainGenerator::kMaxTiles},
        {inf, TerrainGenerator::kMaxTiles},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-inf, 0},
        {-1e9f, 0},
        {0, 1},
        {-5, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(TerrainGenerator::TileCountFor(c.length), c.tiles) << c.length;
}

// With three templates, draws 2, 3 and 4 all land on index 2. Five equally likely draws would thus
// split 1/5, 1/5 and 3/5, the shares the station test below expects. No templates gives -1 instead
// of an index.
TEST(TerrainGeneratorCounts, DrawsAreClampedToTheLastTemplate) {
    const struct {
        int draw;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}};
    for (const auto& c : cases) EXPECT_EQ(TerrainGenerator::TemplateIndexOf(c.draw, 3), c.expected) << c.draw;
    EXPECT_EQ(TerrainGenerator::TemplateIndexOf(0, 0), -1);
}

TEST_F(TerrainTest, LengthNinetyLaysFourTilesFromMinusThirtyToSixty) {
    Lay(90);
    ASSERT_NE(terrain.Get(), nullptr);
    EXPECT_EQ(terrain.Get()->Name(), "Terrain");
    const auto& roads = TerrainGenerator::roads();
    ASSERT_EQ(roads.size(), 4u);
    for (std::size_t k = 0; k < roads.size(); ++k) {
        engine::GameObject* tile = roads[k].Get();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->transform().Parent(), &terrain.Get()->transform());
        // Tile 0 lies one tile behind the start at -30, and tile 3 at (3 - 1) * 30 = 60.
        EXPECT_FLOAT_EQ(tile->transform().LocalPosition().z, (static_cast<float>(k) - 1.0f) * 30.0f);
    }
}

TEST_F(TerrainTest, LengthNinetyOneLaysSixTilesUpToOneHundredTwenty) {
    Lay(91);
    const auto& roads = TerrainGenerator::roads();
    ASSERT_EQ(roads.size(), 6u);
    EXPECT_FLOAT_EQ(roads.front().Get()->transform().LocalPosition().z, -30.0f);
    EXPECT_FLOAT_EQ(roads.back().Get()->transform().LocalPosition().z, 120.0f);
}

// By the count rule a road of 900 asks for 31 tiles, so forty roads make a sample large enough for
// these tolerances. The seed set in SetUp keeps the draws the same from run to run.
TEST_F(TerrainTest, AboutOneTileInFiveCarriesEachStation) {
    std::map<std::string, int> byKind;
    int total = 0;
    for (int level = 0; level < 40; ++level) {
        Lay(900);
        for (const auto& road : TerrainGenerator::roads()) {
            ++byKind[road.Get()->Name()];
            ++total;
        }
        // Hands the tiles back to the pool before the next road is laid.
        TerrainGenerator::ClearRoads();
        world.Step();
    }
    ASSERT_GT(total, 1000);
    const double left = byKind["Road-Station-Left"] / static_cast<double>(total);
    const double right = byKind["Road-Station-Right"] / static_cast<double>(total);
    const double plain = byKind["Road-Base"] / static_cast<double>(total);
    EXPECT_NEAR(left, 0.2, 0.03);
    EXPECT_NEAR(right, 0.2, 0.03);
    EXPECT_NEAR(plain, 0.6, 0.04);
}

TEST_F(TerrainTest, ClearRoadsReturnsTilesToThePoolAndForgetsThem) {
    Lay(60);
    std::vector<engine::GameObject*> tiles;
    // The pointers are copied out first, because ClearRoads empties the list.
    for (const auto& road : TerrainGenerator::roads()) tiles.push_back(road.Get());
    TerrainGenerator::ClearRoads();
    EXPECT_TRUE(TerrainGenerator::roads().empty());
    for (engine::GameObject* tile : tiles) {
        EXPECT_FALSE(tile->ActiveSelf());
        EXPECT_TRUE(tile->transform().IsChildOf(MOLVE::Manager::ObjectPool::Instance()->Root()->transform()));
    }
}

TEST_F(TerrainTest, ANewRoadDropsTheOldTilesWithoutPoolingThemAgain) {
    Lay(60);
    engine::GameObject* oldTerrain = terrain.Get();
    Lay(30);
    // Must be asked before the step: the old terrain is marked as destroyed here but still there
    // to be read.
    EXPECT_FALSE(oldTerrain->IsAlive());
    world.Step();  // the old terrain and its tiles are gone now
    EXPECT_EQ(TerrainGenerator::roads().size(), 2u);
    TerrainGenerator::ClearRoads();  // must only touch the live road's tiles
    EXPECT_TRUE(TerrainGenerator::roads().empty());
    world.Step();
}

TEST_F(TerrainTest, ARoadPastTheLongestLaysTheLongestAndSaysSo) {
    const struct {
        float length;
        const char* shown;
    } cases[] = {{1e9f, "1e+09"}, {std::numeric_limits<float>::infinity(), "inf"}};
    for (const auto& c : cases) {
        // Made anew for each length, so the count of one error belongs to this road alone.
        engine::LogCapture capture;
        Lay(c.length);
        EXPECT_EQ(TerrainGenerator::roads().size(), static_cast<std::size_t>(TerrainGenerator::kMaxTiles))
            << c.shown;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << c.shown;
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, std::string("length ") + c.shown)) << c.shown;
        TerrainGenerator::ClearRoads();
        world.Step();
    }
}
