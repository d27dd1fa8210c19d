/*
 * Checks that the finish line marking scrolls by moving its material's texture offset, on a copy
 * of its own so that the shared material stays put.
 */
#include <gtest/gtest.h>

#include "bus/road/MoveLine.h"
#include "platform/core/Time.h"
#include "runner/level/LevelTestSupport.h"

namespace {

class MoveLineTest : public LevelWorldTest {};

}  // namespace

TEST_F(MoveLineTest, TheMarkingScrollsBackwardsAndResetsWhenDisabled) {
    engine::GameObject* marker = Spawn("Prefabs/EndMarker");
    ASSERT_NE(marker, nullptr);
    auto* line = marker->GetComponentInChildren<MoveLine>();
    ASSERT_NE(line, nullptr);
    engine::Material* material = line->Material();
    ASSERT_NE(material, nullptr);
    world.Step();
    const float before = material->textureOffset.y;
    world.StepFrames(60);
    // Sixty frames of 1/60 s make one second, so y must fall by exactly the speed value;
    // subtracting the later offset from the earlier makes that fall positive.
    EXPECT_NEAR(before - material->textureOffset.y, 60.0f * (1.0f / 60.0f) * line->speed, 1e-3f);
    EXPECT_FLOAT_EQ(material->textureOffset.x, 0.0f);
    // Only this marking's own copy moves.
    auto* shared = engine::Resources::Load<engine::Material>("Materials/Level/FinishLine");
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, material);
    EXPECT_FLOAT_EQ(shared->textureOffset.y, 0.0f);
    line->gameObject().SetActive(false);
    EXPECT_EQ(material->textureOffset, engine::Vector2(0, 0));
}
