/*
 * Checks the row of stations at the level end: its numbers, colours, pooling, and what it does to
 * an arriving bus. The fixture spawns the end marker and builds a row of twenty, made of one
 * station that belongs to the marker and nineteen taken from the pool. Later tests place a bus on
 * the marker or at the stations and step the world, since arrival and unloading happen during
 * frames. Rebuilding, the level end event and deactivation are then used to see that stations,
 * roads and bus speed are given back.
 */
#include <gtest/gtest.h>

#include <string>

#include "bus/road/End.h"
#include "bus/road/RoadEndStation.h"
#include "bus/road/Station.h"
#include "framework/pool/ObjectPool.h"
#include "runner/TerrainGenerator.h"
#include "runner/level/BusSupport.h"
#include "runner/level/LevelTestSupport.h"

using Korvane::Runner::PlayerController;

namespace {

class EndTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        engine::GameObject* marker = Spawn("Prefabs/EndMarker", {0, 0, 0});
        ASSERT_NE(marker, nullptr);
        end = marker->GetComponent<End>();
        ASSERT_NE(end, nullptr);
        end->CreateStations(20);
    }
    // The start station, then the pooled ones, in order.
    RoadEndStation* StationAt(int i) const {
        return i == 0 ? end->stationStart.Get() : end->Stations()[static_cast<std::size_t>(i - 1)].Get();
    }
    End* end = nullptr;
};

}  // namespace

TEST(RoadEndStationLabel, ShowsTheMultiplierWithoutTrailingZeros) {
    // The last value is computed in float as the row computes its own, so rounding noise from 0.1f
    // * 15 must not show up in the label.
    const struct {
        float value;
        const char* text;
    } cases[] = {{1.0f, "x 1"}, {1.1f, "x 1.1"}, {2.0f, "x 2"}, {2.9f, "x 2.9"}, {1.0f + 0.1f * 15, "x 2.5"}};
    for (const auto& c : cases) EXPECT_EQ(RoadEndStation::FormatValue(c.value), c.text) << c.value;
}

TEST_F(EndTest, TwentyStationsWantTenToTwentyNineUnderRisingMultipliers) {
    ASSERT_EQ(end->Stations().size(), 19u);
    for (int i = 0; i < 20; ++i) {
        RoadEndStation* station = StationAt(i);
        ASSERT_NE(station, nullptr) << i;
        // Each station adds 0.1 to the multiplier and one wanted passenger: station 11 has 2.1 and
        // wants 21.
        EXPECT_NEAR(station->Value(), 1.0f + 0.1f * static_cast<float>(i), 1e-5f) << i;
        ASSERT_NE(station->ChildStation(), nullptr);
        EXPECT_EQ(station->ChildStation()->Count(), 10 + i) << i;
        const std::string label = station->text.Get()->text();
        EXPECT_EQ(label, RoadEndStation::FormatValue(1.0f + 0.1f * static_cast<float>(i)));
        if (i > 0) {
            EXPECT_EQ(station->transform().Parent(), &end->transform());
            // Pooled stations stand 10 units apart from z = 14, so station 3 is at 14 + 20 = 34.
            // The start station is left out because it is not placed by this rule.
            EXPECT_FLOAT_EQ(station->transform().LocalPosition().z,
                            14.0f + 10.0f * static_cast<float>(i - 1));
        }
    }
    EXPECT_EQ(StationAt(0)->text.Get()->text(), "x 1");
    EXPECT_EQ(StationAt(11)->text.Get()->text(), "x 2.1");
    EXPECT_EQ(StationAt(19)->text.Get()->text(), "x 2.9");
}

TEST_F(EndTest, RoadColoursComeInTurnStartingWithTheFirst) {
    ASSERT_EQ(end->roadMats.size(), 4u);
    for (int i = 0; i < 20; ++i) {
        engine::MeshRenderer* road = StationAt(i)->meshRenderer.Get();
        ASSERT_NE(road, nullptr);
        // Four materials repeat along the row: station 5 gets index 5 % 4 = 1. The colour goes
        // into the road's last material slot, and the label takes the same colour.
        const engine::Material* expected = end->roadMats[static_cast<std::size_t>(i % 4)].Get();
        EXPECT_EQ(road->GetSharedMaterial(road->MaterialCount() - 1), expected) << i;
        EXPECT_EQ(StationAt(i)->TextColor(), expected->color);
    }
}

TEST_F(EndTest, RebuildingTheRowReturnsThePreviousStationsToThePool) {
    std::vector<RoadEndStation*> first;
    for (const auto& ref : end->Stations()) first.push_back(ref.Get());
    end->CreateStations(20);
    ASSERT_EQ(end->Stations().size(), 19u);
    // The pool hands the same objects back; none is left over.
    std::vector<RoadEndStation*> second;
    for (const auto& ref : end->Stations()) second.push_back(ref.Get());
    // The pool may hand the objects back in another order, so the two sets are compared sorted.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    std::vector<RoadEndStation*> under;
    end->gameObject().GetComponentsInChildren(under, true);
    // Had the old row stayed behind beside a new one, this would be 1 + 19 + 19 = 39.
    EXPECT_EQ(under.size(), 20u);  // the start station and nineteen from the pool
    end->ClearStations();
    EXPECT_TRUE(end->Stations().empty());
    // Cleared stations are inactive and moved back under the pool's root, while the start station
    // stays active because it is part of the marker.
    for (RoadEndStation* s : second) {
        EXPECT_FALSE(s->gameObject().ActiveSelf());
        EXPECT_TRUE(s->transform().IsChildOf(MOLVE::Manager::ObjectPool::Instance()->Root()->transform()));
    }
    EXPECT_TRUE(end->stationStart.Get()->gameObject().ActiveSelf());
}

TEST_F(EndTest, TheBusArrivingTakesTheEndLaneSpeedAndListensForTheLevelEnd) {
    PlayerController* bus = bus_support::MakeBus({0, 0, -30}, 1.0f);
    ASSERT_NE(bus, nullptr);
    bus_support::Settle(world, *bus, 1.0f);
    // Read after settling and before arrival, as the reference for both the 5 added and its
    // removal.
    const float cruising = bus->TargetSpeed();
    bus->transform().SetPosition({0, 0, 0});
    world.StepFrames(3);
    EXPECT_TRUE(bus->EndForward());
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), cruising + 5.0f);
    EXPECT_TRUE(end->BusArrived());

    // A road has to exist first, otherwise the check that the level end event clears the roads
    // would pass without doing anything.
    MOLVE::Game::TerrainGenerator::TerrainDimensions road;
    road.Length = 60;
    engine::Ref<engine::GameObject> terrain;
    MOLVE::Game::TerrainGenerator::CreateTerrain(road, terrain);
    ASSERT_FALSE(MOLVE::Game::TerrainGenerator::roads().empty());
    auto* levelEnd = end->levelEndEventListener.m_Event.Get();
    ASSERT_NE(levelEnd, nullptr);
    levelEnd->Raise();
    EXPECT_TRUE(end->Stations().empty());
    EXPECT_TRUE(MOLVE::Game::TerrainGenerator::roads().empty());

    // Deactivating the end takes back the 5 units it added and forgets the bus.
    end->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(bus->TargetSpeed(), cruising);
    EXPECT_FALSE(end->BusArrived());
}

// The end remembers the bus it sped up, and giving the speed back must cope with that bus having
// been destroyed first.
TEST_F(EndTest, UnloadingWithTheBusGoneTouchesNothing) {
    PlayerController* bus = bus_support::MakeBus({0, 0, -30}, 1.0f);
    bus_support::Settle(world, *bus, 1.0f);
    bus->transform().SetPosition({0, 0, 0});
    world.StepFrames(3);
    ASSERT_TRUE(end->BusArrived());
    engine::Destroy(&bus->gameObject());
    end->gameObject().SetActive(false);
    EXPECT_FALSE(end->BusArrived());
    world.Step();
}

// The stations want 10, 11 and 12, so 25 passengers split as 10 + 11 + 4 and the fourth station
// gets nobody.
TEST_F(EndTest, TwentyFivePassengersFillTheFirstTwoStationsAndFourOfTheThird) {
    PlayerController* bus = bus_support::MakeBus({0, 0, -30}, 1.0f);
    ASSERT_NE(bus, nullptr);
    bus_support::Settle(world, *bus, 1.0f);
    bus_support::Board(*bus, 25);
    bus->SetEndForward(true);
    const float zones[] = {9.0f, 19.0f, 29.0f, 39.0f};
    // The bus is set down at one station after another, 10 units apart like the row, with 40
    // frames at each for its passengers to step off one by one.
    for (float z : zones) {
        bus->transform().SetPosition({-0.4f, 0, z});
        world.StepFrames(40);
    }
    EXPECT_EQ(StationAt(0)->ChildStation()->LastCount(), 10);
    EXPECT_EQ(StationAt(1)->ChildStation()->LastCount(), 11);
    EXPECT_EQ(StationAt(2)->ChildStation()->LastCount(), 4);
    EXPECT_EQ(StationAt(3)->ChildStation()->LastCount(), 0);
    EXPECT_EQ(bus->Container()->PassengerCount(), 0);
    // The station where the bus emptied pulses its label; the multiplier is that station's, 1.2.
    EXPECT_NEAR(StationAt(2)->Value(), 1.2f, 1e-5f);
    world.StepFrames(5);
    // Only a scale other than 1 shows the pulse, so it is sampled a few frames later while it is
    // still running.
    EXPECT_NE(StationAt(2)->text.Get()->transform().LocalScale().x, 1.0f);
    EXPECT_EQ(StationAt(1)->text.Get()->transform().LocalScale().x, 1.0f);
    // An end station belongs to its row: it never slows the bus.
    EXPECT_EQ(StationAt(2)->ChildStation()->EndStation(), StationAt(2));
}
