#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

#include "BusTestSupport.h"
#include "platform/ui/Text.h"
#include "support/CountingAllocator.h"

namespace {

using crowdbus::support::AllocationCount;

class BoardingAllocationTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        player = SpawnBus();
        ASSERT_NE(player, nullptr);
        store = player->Container();
        ASSERT_NE(store, nullptr);
        label = store->numTxt.Get();
        ASSERT_NE(label, nullptr);
    }
    PlayerController* player = nullptr;
    PassengerContainer* store = nullptr;
    engine::ui::Text* label = nullptr;
};

TEST_F(BoardingAllocationTest, TheCountLabelChangesWithoutTakingABlock) {
    // Warm up: the label has held a count as long as the ones measured.
    Board(*store, 12);
    store->GameUpdate();
    Board(*store, 1);
    const std::string before = label->text();
    const std::size_t allocations = AllocationCount();
    store->GameUpdate();
    EXPECT_EQ(AllocationCount() - allocations, 0u);
    // The label did change: the measured update was not a no-op.
    EXPECT_NE(label->text(), before);
    EXPECT_EQ(label->text(), store->CountText(store->ShownCount()));
}

TEST_F(BoardingAllocationTest, AStationWalkTakesNoBlockForItsPath) {
    Passenger* walker = SpawnPassenger();
    ASSERT_NE(walker, nullptr);
    const std::array<engine::Vector3, 2> path{engine::Vector3(1, 0, 20), engine::Vector3(2, 0, 21)};
    // The first walk sizes the tween's path storage; a later one in the same slot reuses it.
    walker->SetDestination(std::span<const engine::Vector3>(path), false);
    world->Step();
    walker->SetDestination(std::span<const engine::Vector3>(path), false);
    world->Step();
    const std::size_t allocations = AllocationCount();
    walker->SetDestination(std::span<const engine::Vector3>(path), false);
    EXPECT_EQ(AllocationCount() - allocations, 0u);
    StepSeconds(2.0f);
    EXPECT_NEAR(walker->transform().LocalPosition().x, 2.0f, 1e-3f);
    EXPECT_NEAR(walker->transform().LocalPosition().z, 21.0f, 1e-3f);
}

}  // namespace
