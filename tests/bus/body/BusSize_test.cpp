#include "bus/BusSize.h"

#include <gtest/gtest.h>

#include <vector>

#include "BusTestSupport.h"
#include "platform/physics/BoxCollider.h"

namespace {

struct SizeCase {
    float width, length;
    int columns, rows, seats, extra;
};

// The bus template's contact box at size 0 measures 1.8 x 3.2.
TEST(BusSizeTest, SeatsAndExtraPlacesFollowWidthAndLength) {
    const std::vector<SizeCase> cases{
        {0.0f, 0.0f, 4, 8, 24, 28},   // 4.5 columns round to the even 4
        {1.0f, 1.0f, 8, 14, 96, 82},  // 7.5 columns round to 8; the aisle opens at 0.6
        {1.0f, 0.0f, 8, 8, 48, 58},   {0.0f, 1.0f, 4, 14, 48, 40},
        {0.49f, 1.0f, 6, 14, 72, 48},  // just narrower than 0.5: no extra six
        {0.5f, 1.0f, 6, 14, 72, 54},  {0.55f, 1.0f, 6, 14, 72, 54},
        {0.6f, 1.0f, 6, 14, 72, 74},  // from 0.6 the aisle adds 2 x rows - 8
        {0.5f, 0.5f, 6, 11, 54, 48},
    };
    for (const SizeCase& c : cases) {
        const BusSize size(c.width, c.length, 1.8f, 3.2f);
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", length " << c.length);
        EXPECT_EQ(size.Columns(), c.columns);
        EXPECT_EQ(size.Rows(), c.rows);
        EXPECT_EQ(size.Seats(), c.seats);
        EXPECT_EQ(size.ExtraPlaces(), c.extra);
        EXPECT_EQ(size.Capacity(), c.seats + c.extra);
    }
}

TEST(BusSizeTest, TheFootprintGrowsLinearlyToThreeByFiveAndAHalf) {
    const BusSize smallest(0.0f, 0.0f, 1.8f, 3.2f);
    EXPECT_FLOAT_EQ(smallest.FootprintX(), 1.8f);
    EXPECT_FLOAT_EQ(smallest.FootprintZ(), 3.2f);
    const BusSize full = smallest.WithWidth(1.0f).WithLength(1.0f);
    EXPECT_FLOAT_EQ(full.FootprintX(), BusSize::FullWidth);
    EXPECT_FLOAT_EQ(full.FootprintZ(), BusSize::FullLength);
    const BusSize half = smallest.WithWidth(0.5f).WithLength(0.5f);
    EXPECT_FLOAT_EQ(half.FootprintX(), 2.4f);
    EXPECT_FLOAT_EQ(half.FootprintZ(), 4.35f);
    EXPECT_EQ(half.Width(), 0.5f);
    EXPECT_EQ(half.Length(), 0.5f);
}

struct FootprintCase {
    float x, z, width;
    int seats, extra;
};

// Too small for three rows counts no place negative, so the bulge never divides by a negative.
TEST(BusSizeTest, TinyFootprintsHaveNoNegativePlaces) {
    const std::vector<FootprintCase> cases{
        {0.4f, 0.4f, 0.0f, 0, 2}, {0.1f, 0.1f, 0.0f, 0, 0},  {0.0f, 0.0f, 1.0f, 0, 0},
        {0.4f, 0.8f, 0.0f, 0, 4}, {3.0f, 0.8f, 1.0f, 0, 34},
    };
    for (const FootprintCase& c : cases) {
        const BusSize size = BusSize::OfFootprint(c.x, c.z, c.width);
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.z << " at width " << c.width);
        EXPECT_EQ(size.Seats(), c.seats);
        EXPECT_EQ(size.ExtraPlaces(), c.extra);
        EXPECT_GE(size.Capacity(), 0);
    }
    EXPECT_EQ(BusSize().Capacity(), 0);
}

class BusSizeOnTheBusTest : public BusTest {};

// The body keeps the size; the store counts its places on it, and the contact box, grown from
// the same width and length, covers exactly the footprint the places were counted on.
TEST_F(BusSizeOnTheBusTest, TheBodyOwnsTheSizeTheStoreAndTheBoxFollow) {
    PlayerController* player = SpawnBus();
    ASSERT_NE(player, nullptr);
    CarBehaviour* body = player->BusBehaviour();
    PassengerContainer* store = player->Container();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(store, nullptr);
    struct Step {
        float width, length;
        int capacity;
    };
    for (const Step& s :
         std::vector<Step>{{1.0f, 1.0f, 178}, {0.0f, 0.0f, 52}, {0.6f, 1.0f, 146}, {0.3f, 0.5f, 83}}) {
        body->SetWidth(s.width);
        body->SetLength(s.length);
        SCOPED_TRACE(testing::Message() << "width " << s.width << ", length " << s.length);
        EXPECT_EQ(body->Size().Width(), s.width);
        EXPECT_EQ(body->Size().Length(), s.length);
        EXPECT_EQ(body->Size().Capacity(), s.capacity);
        EXPECT_EQ(store->Size(), body->Size());
        EXPECT_EQ(store->Capacity(), s.capacity);
        const engine::Vector3 box = player->ColliderBox()->Size();
        EXPECT_EQ(box.x, body->Size().FootprintX());
        EXPECT_EQ(box.z, body->Size().FootprintZ());
    }
}

// An upgrade bought on the start screen resizes the body, and the store's room with it.
TEST_F(BusSizeOnTheBusTest, AnUpgradeChangesTheRoomAtOnce) {
    PlayerController* player = SpawnBus();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Container()->Capacity(), 52);
    SetUpgrades(1.0f, 1.0f);
    player->BusBehaviour()->ResetBehaviour();
    EXPECT_EQ(player->BusBehaviour()->Size().Capacity(), 178);
    EXPECT_EQ(player->Container()->Capacity(), 178);
    EXPECT_EQ(player->Container()->MaxRoomCount(), 96);
}

}  // namespace
