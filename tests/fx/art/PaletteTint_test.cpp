/*
 * Checks that PaletteTint gives the instances of a prefab a palette colour on a material of their
 * own, without touching the game's seeded random sequence. Pick, tested by itself, maps an
 * identity number and a palette size to an index. No world step is taken, so the tint must already
 * be in place when Instantiate returns.
 */
#include "fx/art/PaletteTint.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

class Tint : public ::testing::Test {
protected:
    Tint() {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        engine::Resources::ClearCache();
    }
    ~Tint() override { engine::Paths::SetAssetsDirectory(""); }
    engine::World world;
};

TEST_F(Tint, CopiesTakePaletteColoursOnTheirOwnMaterialsAndTheSharedOneStays) {
    engine::GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/Tinted");
    ASSERT_NE(prefab, nullptr);
    const auto* roof = engine::Resources::Load<engine::Material>("Materials/Roof");
    ASSERT_NE(roof, nullptr);
    const engine::Color roofColour = roof->color;
    // These have to be the prefab's own palette entries, as the colours are compared exactly.
    const std::vector<engine::Color> palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<int> used(palette.size(), 0);
    for (int i = 0; i < 30; ++i) {
        engine::GameObject* copy = engine::Instantiate(*prefab);
        const auto* renderer = copy->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        const engine::Material* own = renderer->sharedMaterial();
        ASSERT_NE(own, roof) << "a copy of its own";
        bool inPalette = false;
        for (std::size_t k = 0; k < palette.size(); ++k) {
            if (own->color == palette[k]) {
                ++used[k];
                inPalette = true;
            }
        }
        EXPECT_TRUE(inPalette);
    }
    // 30 copies over 3 colours average 10 each; asking for more than 2 apiece only rules out a
    // neglected colour.
    for (std::size_t k = 0; k < palette.size(); ++k) EXPECT_GT(used[k], 2) << "colour " << k;
    EXPECT_EQ(roof->color, roofColour);
}

TEST_F(Tint, ItDrawsNoNumberFromTheGamesRandomSequence) {
    engine::GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/Tinted");
    ASSERT_NE(prefab, nullptr);
    // The state is compared before and after: a single draw would move it and change whatever the
    // game draws later.
    engine::Random::InitState(7);
    const engine::Random::State before = engine::Random::GetState();
    for (int i = 0; i < 5; ++i) engine::Instantiate(*prefab);
    EXPECT_TRUE(engine::Random::GetState() == before);
}

TEST(TintPick, StaysInRangeAndSpreadsNeighbours) {
    // With no colours there is no valid index; 0 is the defined answer.
    EXPECT_EQ(PaletteTint::Pick(123, 0), 0u);
    std::set<std::size_t> seen;
    for (std::uint64_t id = 1; id <= 8; ++id) {
        const std::size_t k = PaletteTint::Pick(id, 5);
        EXPECT_LT(k, 5u);
        EXPECT_EQ(k, PaletteTint::Pick(id, 5)) << "the same identity, the same colour";
        seen.insert(k);
    }
    EXPECT_GE(seen.size(), 3u);
}

}  // namespace
