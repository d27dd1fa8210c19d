/*
 * Checks the geometry that puts a mark for something off screen on the border of an inset
 * rectangle. The two offsets shrink the screen to that rectangle, InScreen tests a point against
 * it, and OnLinearAlgebra finds where the line from the centre to a far point crosses its border.
 * GetPoint and GetOnLine are also tested directly. The offsets belong to the current world, so the
 * fixture sets them again for each test.
 */
#include "guide/OutScreenMark.h"

#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/core/World.h"

using MOLVE::UIFramework::OutScreenMark;

namespace {

class OutScreenMarkTest : public ::testing::Test {
protected:
    // On 1080 by 1920, offsets of 50 leave x from 50 to 1030 and y from 50 to 1870.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        OutScreenMark::SetWidthOffset(50);
        OutScreenMark::SetHeightOffset(50);
    }
    engine::World world;
};

TEST_F(OutScreenMarkTest, TheOffsetsInsetTheRectangleAndItsBorderCountsAsInside) {
    EXPECT_EQ(OutScreenMark::ScreenLeftBottom(), engine::Vector2(50, 50));
    EXPECT_EQ(OutScreenMark::ScreenRightTop(), engine::Vector2(1030, 1870));
    EXPECT_EQ(OutScreenMark::ScreenCenter(), engine::Vector2(540, 960));
    EXPECT_FALSE(OutScreenMark::InScreen({40, 960}));
    EXPECT_TRUE(OutScreenMark::InScreen({50, 960}));
    EXPECT_TRUE(OutScreenMark::InScreen({1030, 1870}));
    EXPECT_FALSE(OutScreenMark::InScreen({1030.5f, 1000}));
    EXPECT_FALSE(OutScreenMark::InScreen({540, 1871}));
}

TEST_F(OutScreenMarkTest, AMarkFarToTheLeftLandsOnTheLeftEdgeWhereTheLineFromTheCentreCrossesIt) {
    engine::Vector3 at;
    ASSERT_TRUE(OutScreenMark::OnLinearAlgebra(OutScreenMark::ScreenCenter(), {-5000, 960}, at));
    EXPECT_NEAR(at.x, 50, 1e-3);
    EXPECT_NEAR(at.y, 960, 1e-3);
    // Down to the left with slope 1/2: the left edge is met 490 px from the centre, 245 px lower.
    ASSERT_TRUE(OutScreenMark::OnLinearAlgebra(OutScreenMark::ScreenCenter(), {-460, 460}, at));
    EXPECT_NEAR(at.x, 50, 1e-2);
    EXPECT_NEAR(at.y, 715, 1e-2);
}

TEST_F(OutScreenMarkTest, EachEdgeIsFoundAndAPointInsideHasNone) {
    struct Case {
        engine::Vector2 far;
        engine::Vector2 expected;
    };
    // Right, top and bottom edges. Each far point shares one coordinate with the centre, which
    // must come back unchanged.
    const Case cases[] = {{{6000, 960}, {1030, 960}}, {{540, 9000}, {540, 1870}}, {{540, -9000}, {540, 50}}};
    for (const Case& c : cases) {
        engine::Vector3 at;
        ASSERT_TRUE(OutScreenMark::OnLinearAlgebra(OutScreenMark::ScreenCenter(), c.far, at));
        EXPECT_NEAR(at.x, c.expected.x, 1e-2);
        EXPECT_NEAR(at.y, c.expected.y, 1e-2);
    }
    // Starts non-zero, so the last check proves that a failed search clears the point.
    engine::Vector3 at{1, 1, 1};
    EXPECT_FALSE(OutScreenMark::OnLinearAlgebra(OutScreenMark::ScreenCenter(), {600, 1000}, at));
    EXPECT_EQ(at, engine::Vector3(0, 0, 0));
}

TEST_F(OutScreenMarkTest, ParallelLinesAndCrossingsOffTheSegmentGiveNoPoint) {
    engine::Vector3 at;
    EXPECT_FALSE(OutScreenMark::GetPoint({0, 0}, {10, 0}, {0, 5}, {10, 5}, at));
    // The lines meet at x = 50, but not between the two points given.
    EXPECT_FALSE(OutScreenMark::GetPoint({100, 100}, {200, 100}, {50, 0}, {50, 1000}, at));
    // The same vertical segment as above, but the horizontal one now starts at x = 0 and spans the
    // crossing.
    EXPECT_TRUE(OutScreenMark::GetPoint({0, 100}, {200, 100}, {50, 0}, {50, 1000}, at));
    EXPECT_EQ(at, engine::Vector3(50, 100, 0));
    EXPECT_TRUE(OutScreenMark::GetOnLine({0, 0}, {10, 0}, {5, 0}));
    EXPECT_FALSE(OutScreenMark::GetOnLine({0, 0}, {10, 0}, {5, 1}));
}

// Stands outside the fixture, whose SetUp would set the offsets itself. The braces end the first
// world before the second begins.
TEST(OutScreenMark, TheOffsetsBelongToTheWorld) {
    {
        engine::World world;
        OutScreenMark::SetWidthOffset(50);
        EXPECT_EQ(OutScreenMark::WidthOffset(), 50);
    }
    engine::World next;
    EXPECT_EQ(OutScreenMark::WidthOffset(), 0);
}

}  // namespace
