/*
 * Checks a roadside station's whole stop: slowing the bus, taking passengers off one by one,
 * paying, and letting the bus go. The fixture settles a bus away from the origin, then spawns a
 * station there, and Enter and Leave move the bus in and out of its zone by setting its position.
 * Nothing happens until the world is stepped, so tests choose frame counts to look during or after
 * the unloading. The delivered count, the paid count and the bus speed are the values most of them
 * follow.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "bus/road/RoadEndStation.h"
#include "bus/road/Station.h"
#include "economy/UpgradeManager.h"
#include "platform/physics/Rigidbody.h"
#include "runner/level/BusSupport.h"
#include "runner/level/LevelTestSupport.h"

using Korvane::Runner::PlayerController;

namespace {

class StationTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        bus = bus_support::MakeBus({0, 0, -40}, 1.0f);
        ASSERT_NE(bus, nullptr);
        bus_support::Settle(world, *bus, 1.0f);
        engine::GameObject* tile = Spawn("Prefabs/Road-Station-Left", {0, 0, 0});
        ASSERT_NE(tile, nullptr);
        station = tile->GetComponentInChildren<Station>();
        ASSERT_NE(station, nullptr);
        // A spawned station picks its own demand at random, so it is fixed here to give the tests
        // known numbers.
        station->SetCount(36);
    }
    int Aboard() const { return bus->Container()->PassengerCount(); }
    float Income() const {
        return MOLVE::Manager::UpgradeManager::Instance()->GetUpgradeValue(
            MOLVE::Manager::UpgradeType::Income);
    }
    void Enter() { bus->transform().SetPosition({0, 0, 15}); }
    void Leave() { bus->transform().SetPosition({0, 0, 60}); }
    // Steps frames while the station is unloading, recording the delivered count after each.
    std::vector<int> UnloadFrames(int maxFrames) {
        std::vector<int> counts;
        for (int i = 0; i < maxFrames; ++i) {
            world.Step();
            counts.push_back(station->LastCount());
        }
        return counts;
    }

    // Four passengers driven to the station, all stepped off.
    std::vector<Passenger*> FourStepOff() {
        bus_support::Board(*bus, 4);
        Enter();
        world.StepFrames(8);
        // The pointers are copied out because the station's list empties once its passengers go
        // back to the pool.
        std::vector<Passenger*> off;
        for (const auto& ref : station->Passengers()) off.push_back(ref.Get());
        return off;
    }

    PlayerController* bus = nullptr;
    Station* station = nullptr;
};

}  // namespace

// Any fraction is rounded up: 1.5 x 3 = 4.5 pays 5. The last case pays 121 rather than 120 because
// 1.2f is slightly above 1.2, so the product lands just over 120.
TEST(StationPayment, IsTheIncomeTimesTheDeliveredRoundedUp) {
    const struct {
        float income;
        int delivered;
        int paid;
    } cases[] = {{1.1f, 7, 8}, {1.0f, 10, 10}, {1.0f, 0, 0}, {1.5f, 3, 5}, {1.2f, 100, 121}};
    for (const auto& c : cases)
        EXPECT_EQ(Station::PaymentFor(c.income, c.delivered), c.paid) << c.income << " x " << c.delivered;
}

TEST_F(StationTest, TenPassengersStepOutOnePerStepAndTheBusSpeedsUpAfterTheLast) {
    bus_support::Board(*bus, 10);
    const float cruising = bus->TargetSpeed();
    Enter();
    world.StepFrames(2);
    ASSERT_TRUE(station->BusIn());
    // A stop takes 4 off the target speed, held at zero or above.
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), std::max(0.0f, cruising - 4.0f));
    // Some may already have stepped off in the two frames above, so the counting below starts from
    // here.
    const int before = station->LastCount();
    const std::vector<int> counts = UnloadFrames(20);
    int previous = before;
    int frameOfTenth = -1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_LE(counts[i] - previous, 1) << "frame " << i;
        if (counts[i] == 10 && frameOfTenth < 0) frameOfTenth = static_cast<int>(i);
        previous = counts[i];
    }
    ASSERT_GE(frameOfTenth, 0);
    // With at most one a frame, reaching ten takes at least 10 - before frames. If one was already
    // off, the earliest index is 8, and 8 + 1 = 9.
    EXPECT_GE(frameOfTenth + before, 9);  // ten successive steps
    EXPECT_EQ(Aboard(), 0);
    EXPECT_FALSE(station->BusIn());
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), std::max(0.0f, cruising - 4.0f) + 4.0f);
    EXPECT_EQ(station->LastPayment(), Station::PaymentFor(Income(), 10));
    EXPECT_EQ(station->Passengers().size(), 10u);
    // Passengers who got off hang under the station from then on, not under the bus.
    for (const auto& ref : station->Passengers())
        EXPECT_EQ(ref.Get()->transform().Parent(), &station->transform());
}

TEST_F(StationTest, FiftyAboardAtAStationWantingThirtySixLeavesFourteen) {
    bus_support::Board(*bus, 50);
    ASSERT_EQ(Aboard(), 50);
    Enter();
    world.StepFrames(60);
    EXPECT_EQ(station->LastCount(), 36);
    EXPECT_EQ(Aboard(), 14);
    EXPECT_FALSE(station->canApply());
    ASSERT_NE(station->Number(), nullptr);
    // The number shown is what the station still wants, not what it has received: 36 - 36 = 0.
    EXPECT_EQ(station->Number()->text(), "0");
    // Satisfied: driving in again takes nobody.
    Leave();
    world.StepFrames(3);
    Enter();
    world.StepFrames(10);
    EXPECT_EQ(Aboard(), 14);
}

TEST_F(StationTest, AnEmptyBusIsIgnored) {
    // With nobody to let off, the stop must not begin at all, so the speed, the payment and the
    // number all stay as they were.
    const float cruising = bus->TargetSpeed();
    Enter();
    world.StepFrames(10);
    EXPECT_FALSE(station->BusIn());
    EXPECT_EQ(station->LastCount(), 0);
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), cruising);
    EXPECT_EQ(station->LastPayment(), 0);
    EXPECT_EQ(station->Number()->text(), "36");
}

TEST_F(StationTest, ASecondStopPaysOnlyForTheNewPassengers) {
    bus_support::Board(*bus, 3);
    Enter();
    world.StepFrames(10);
    EXPECT_EQ(station->LastCount(), 3);
    EXPECT_EQ(station->LastPayment(), Station::PaymentFor(Income(), 3));
    Leave();
    world.StepFrames(3);
    bus_support::Board(*bus, 4);
    Enter();
    world.StepFrames(10);
    EXPECT_EQ(station->LastCount(), 7);
    // The paid count adds up over both stops, 3 + 4 = 7, while the last payment covers the second
    // stop's 4 alone. Paying for the full 7 again would pay the first three twice.
    EXPECT_EQ(station->PaidCount(), 7);
    EXPECT_EQ(station->LastPayment(), Station::PaymentFor(Income(), 4));
}

TEST_F(StationTest, LeavingTheZoneEndsTheStopAndRestoresTheSpeed) {
    // 30 is below the 36 wanted, so the station could take everyone; four frames are too few for
    // that, which makes the bus leave in the middle of unloading.
    bus_support::Board(*bus, 30);
    const float cruising = bus->TargetSpeed();
    Enter();
    world.StepFrames(4);
    ASSERT_TRUE(station->BusIn());
    Leave();
    world.StepFrames(2);
    EXPECT_FALSE(station->BusIn());
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), cruising);
    // Leaving settles the payment for those delivered so far, and this number must not change
    // afterwards.
    const int paidFor = station->PaidCount();
    EXPECT_GT(paidFor, 0);
    // Steps already scheduled still take passengers, counted but not paid.
    world.StepFrames(40);
    EXPECT_EQ(station->LastCount(), 30);
    EXPECT_EQ(station->PaidCount(), paidFor);
    EXPECT_EQ(Aboard(), 0);
}

TEST_F(StationTest, PassengersWhoGotOffGoBackToThePoolThreeSecondsLater) {
    const std::vector<Passenger*> off = FourStepOff();
    ASSERT_EQ(off.size(), 4u);
    // With the 8 frames in FourStepOff this is 178 frames after entering, by when the passengers
    // have left the list and are inactive.
    world.StepFrames(170);
    EXPECT_TRUE(station->Passengers().empty());
    for (Passenger* p : off) EXPECT_FALSE(p->gameObject().ActiveSelf());
}

// The pavement beside the road has no floor to hold a body (the road's ground ends at its kerb):
// a passenger stepping off walks with its physics off and stands still once there, instead of
// sinking out of sight at the first nudge and staying awake in the physics for the rest of the level.
TEST_F(StationTest, PassengersWhoGotOffStandWhereTheirWalkEnded) {
    const std::vector<Passenger*> off = FourStepOff();
    ASSERT_EQ(off.size(), 4u);
    world.StepFrames(100);  // every walk (at most about 1.5 s) has ended
    std::vector<engine::Vector3> stood;
    for (Passenger* p : off) stood.push_back(p->transform().Position());
    // The total is now 8 + 100 + 40 = 148 frames, before the pool takes the passengers back, so
    // they are still active and can be checked for drifting.
    world.StepFrames(40);
    for (std::size_t i = 0; i < off.size(); ++i) {
        ASSERT_TRUE(off[i]->gameObject().ActiveSelf());
        EXPECT_TRUE(off[i]->gameObject().GetComponent<engine::Rigidbody>()->IsKinematic())
            << "passenger " << i;
        EXPECT_NEAR(stood[i].y, 0.0f, 0.2f) << "passenger " << i;
        EXPECT_NEAR(glm::length(off[i]->transform().Position() - stood[i]), 0.0f, 1e-3f) << "passenger " << i;
    }
}

TEST_F(StationTest, ARoadsideStationPastTheEndDoesNotSlowTheBus) {
    bus_support::Board(*bus, 5);
    // The flag on the bus is what prevents the slowing. The station itself is an ordinary one, as
    // its null EndStation shows, and it still takes all five passengers.
    bus->SetEndForward(true);
    const float target = bus->TargetSpeed();
    Enter();
    world.StepFrames(3);
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), target);
    world.StepFrames(10);
    EXPECT_EQ(station->LastCount(), 5);
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), target);
    EXPECT_EQ(station->EndStation(), nullptr);
}

// Walks to the station take their distance at walking speed, except at the level end, where
// each takes one second.
TEST_F(StationTest, WalksOffTakeOneSecondOnlyPastTheLevelEnd) {
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "past the end" : "on the road");
        bus->transform().SetPosition({0, 0, 0});
        world.StepFrames(2);
        bus_support::Board(*bus, 1);
        bus->SetEndForward(atEnd);
        // In the second pass the first walker may still be listed, so the check is for one more
        // than before rather than for exactly one.
        const std::size_t before = station->Passengers().size();
        Enter();
        world.StepFrames(3);
        ASSERT_EQ(station->Passengers().size(), before + 1);
        const Passenger* walker = station->Passengers().back().Get();
        ASSERT_NE(walker, nullptr);
        // The duration is read from the walk itself, so the test need not wait for it to end. On
        // the road it follows from the distance, and the only demand is that it is not the fixed
        // one second.
        const float seconds = walker->MoveTween().Duration();
        if (atEnd)
            EXPECT_NEAR(seconds, 1.0f, 1e-4f);
        else
            EXPECT_GT(std::abs(seconds - 1.0f), 1e-3f) << seconds;
        Leave();
        world.StepFrames(3);
    }
}

TEST_F(StationTest, RandomStationsWantThirtySixToSixtyThree) {
    // The limits start outside the expected range so that the first station replaces both.
    int low = 100, high = 0;
    for (int i = 0; i < 300; ++i) {
        // The tiles are placed far beyond the bus so that it cannot enter them. With 28 possible
        // values, 300 even draws would miss a given end only about once in 50,000 runs.
        engine::GameObject* tile =
            Spawn("Prefabs/Road-Station-Right", {0, 0, 500.0f + 40.0f * static_cast<float>(i)});
        const int wanted = tile->GetComponentInChildren<Station>()->Count();
        low = std::min(low, wanted);
        high = std::max(high, wanted);
        EXPECT_EQ(tile->GetComponentInChildren<Station>()->Number()->text(), std::to_string(wanted));
        engine::Destroy(tile);
    }
    EXPECT_EQ(low, 36);
    EXPECT_EQ(high, 63);
}

TEST_F(StationTest, AStationTakenAwayMidStopGivesTheSpeedBack) {
    bus_support::Board(*bus, 30);
    const float cruising = bus->TargetSpeed();
    Enter();
    world.StepFrames(3);
    ASSERT_TRUE(station->BusIn());
    ASSERT_LT(bus->TargetSpeed(), cruising);
    // No frame is stepped after this: deactivating must itself end the stop and restore the speed,
    // since a station that is gone can no longer notice the bus leaving.
    station->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), cruising);
    EXPECT_FALSE(station->BusIn());
}
