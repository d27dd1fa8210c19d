#include <gtest/gtest.h>

#include <cstddef>

#include "../../support/CountingAllocator.h"
#include "economy/MoneyManager.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/PanelsFixture.h"

using namespace MOLVE::UIFramework;

namespace {
using BezierAllocationTest = GameRunTest;

// Heap blocks one burst of `count` icons takes once the pool holds enough icons, with the
// arrivals it reports.
std::size_t BurstBlocks(BezierPanel& bezier, int count, int& arrivals) {
    const std::size_t before = crowdbus::support::AllocationCount();
    bezier.ShowBezier(
        "MoneyTween", engine::Vector3(0, 0, 0), engine::Vector3(1, 1, 0), count, 1,
        [&arrivals] { ++arrivals; }, 0.2f);
    return crowdbus::support::AllocationCount() - before;
}
}  // namespace

// The coins of a station's payout fly as one burst of up to 20 icons; what an icon costs is paid
// once per burst, not once per icon.
TEST_F(BezierAllocationTest, AnIconOfABurstTakesNoHeapBlockOfItsOwn) {
    Boot(0);
    auto* bezier = Panel<BezierPanel>();
    ASSERT_NE(bezier, nullptr);
    int arrivals = 0;
    // Fills the pool with 20 icons (and every lazily made table on the way).
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        BurstBlocks(*bezier, 20, arrivals);
        world->StepFrames(90);
        ASSERT_FALSE(bezier->AnyInFlight());
    }
    ASSERT_EQ(arrivals, 40);

    const std::size_t few = BurstBlocks(*bezier, 2, arrivals);
    world->StepFrames(90);
    const std::size_t many = BurstBlocks(*bezier, 20, arrivals);
    ASSERT_EQ(bezier->Tweens().size(), 20u);
    world->StepFrames(90);
    EXPECT_EQ(arrivals, 40 + 2 + 20) << "each icon reports its arrival once";
    EXPECT_EQ(many, few) << "icons of a burst allocate on their own: " << few << " blocks for 2, " << many
                         << " for 20";
    EXPECT_LE(few, 2u) << "the burst's shared arrival action, and the caller's action";
}

// A station pays its passengers as a burst of coins, and bursts of several stations overlap; the
// money is credited once per burst, when its last coin lands. With the coins made when the panels
// start, the bursts of a busy stretch take nothing from the heap: neither the coins nor each burst's
// own count and action.
TEST_F(BezierAllocationTest, OverlappingMoneyBurstsTakeNoHeapBlock) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    ASSERT_NE(main, nullptr);
    auto* money = MOLVE::Manager::MoneyManager::Instance();
    int ends = 0;
    auto payRound = [&] {
        const std::size_t before = crowdbus::support::AllocationCount();
        for (int station = 0; station < 3; ++station) main->EarnCurrency(20, {540, 960}, [&ends] { ++ends; });
        const std::size_t taken = crowdbus::support::AllocationCount() - before;
        world->StepFrames(120);
        return taken;
    };
    // The first round may fill tables made on first use elsewhere (sound, tweens).
    const int start = money->Currency();
    payRound();
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(money->Currency(), start + 60);
    for (int round = 0; round < 3; ++round) EXPECT_EQ(payRound(), 0u) << "round " << round;
    EXPECT_EQ(ends, 12);
    EXPECT_EQ(money->Currency(), start + 240);
}
