#include <gtest/gtest.h>

#include <set>

#include "BusSupport.h"
#include "LevelTestSupport.h"
#include "platform/core/World.h"
#include "runner/Trap.h"
#include "runner/TrapTrigger.h"
#include "support/SoundLog.h"

using MOLVE::Game::Trap;
using MOLVE::Game::TrapTrigger;

namespace {

class TrapTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        bus = bus_support::MakeBus({0, 0, -20}, 1.0f);
        ASSERT_NE(bus, nullptr);
        bus_support::Settle(world, *bus, 1.0f);
    }
    int Aboard() const { return bus->Container()->PassengerCount(); }
    Korvane::Runner::PlayerController* bus = nullptr;
};

}  // namespace

TEST(TrapDraw, APlainTrapThrowsOneToLessThanHalf) {
    engine::World world;
    engine::Random::InitState(7);
    const struct {
        int aboard;
        int low, high;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {10, 1, 4}, {51, 1, 24}};
    for (const auto& c : cases) {
        for (int i = 0; i < 200; ++i) {
            const int k = Trap::DrawThrowCount(c.aboard);
            EXPECT_GE(k, c.low) << c.aboard;
            EXPECT_LE(k, c.high) << c.aboard;
            EXPECT_LE(k, c.aboard);
        }
    }
}

TEST_F(TrapTest, APlainTrapTouchedByTheBusThrowsOutExactlyOneOfTwoOrThree) {
    for (int aboard : {2, 3, 1}) {
        bus->Container()->ClearPassengers();
        bus_support::Board(*bus, aboard);
        ASSERT_EQ(Aboard(), aboard);
        const float z = 40.0f * static_cast<float>(aboard);
        Spawn("Prefabs/Trap", {0, 0, z});
        bus->transform().SetPosition({0, 0, z});
        world.StepFrames(3);
        EXPECT_EQ(Aboard(), aboard - 1) << aboard;
        bus->transform().SetPosition({0, 0, z + 20});
        world.StepFrames(3);
    }
}

TEST_F(TrapTest, TenAboardLoseOneToFour) {
    std::set<int> lost;
    for (int round = 0; round < 40; ++round) {
        bus->Container()->ClearPassengers();
        bus_support::Board(*bus, 10);
        engine::GameObject* object = Spawn("Prefabs/Trap", {0, 0, 100});
        object->GetComponent<Trap>()->ActivateTrap(nullptr);
        const int gone = 10 - Aboard();
        EXPECT_GE(gone, 1);
        EXPECT_LE(gone, 4);
        lost.insert(gone);
        engine::Destroy(object);
        world.Step();
    }
    EXPECT_GT(lost.size(), 1u);
}

TEST_F(TrapTest, AnEmptyBusIsLeftAlone) {
    engine::GameObject* object = Spawn("Prefabs/Trap", {0, 0, 100});
    object->GetComponent<Trap>()->ActivateTrap(nullptr);
    EXPECT_EQ(Aboard(), 0);
}

TEST_F(TrapTest, TrapPartsActOnlyOnAPassengerAboard) {
    engine::GameObject* object = Spawn("Prefabs/Trap-Blades", {0, 0, 100});
    ASSERT_NE(object, nullptr);
    Trap* trap = object->GetComponent<Trap>();
    EXPECT_TRUE(trap->triggerByChildren);
    TrapTrigger* part = object->GetComponentInChildren<TrapTrigger>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetTrap(), trap);

    bus_support::Board(*bus, 3);
    PassengerContainer* store = bus->Container();
    std::vector<Passenger*> aboard;
    for (Passenger* p = nullptr; aboard.size() < 3;) {
        engine::Vector3 ignored;
        p = store->GetPassenger(Side::None, ignored, true);
        aboard.push_back(p);
    }
    // Two go back aboard; the third has been handed out and is no longer the bus's.
    store->AddPassenger(*aboard[0]);
    store->AddPassenger(*aboard[1]);
    ASSERT_EQ(store->PassengerCount(), 2);

    auto* volume = aboard[0]->gameObject().GetComponent<engine::Collider>();
    trap->ActivateTrap(volume);
    EXPECT_EQ(store->PassengerCount(), 1);
    EXPECT_FALSE(store->IsAboard(*aboard[0]));

    trap->ActivateTrap(volume);  // hit again while flying: nothing more happens
    trap->ActivateTrap(aboard[2]->gameObject().GetComponent<engine::Collider>());
    EXPECT_EQ(store->PassengerCount(), 1);
    EXPECT_TRUE(store->IsAboard(*aboard[1]));
}

TEST_F(TrapTest, ATrapWithPartsIgnoresItsOwnContacts) {
    bus_support::Board(*bus, 6);
    engine::GameObject* object = Spawn("Prefabs/Trap-Blades", {0, 0, 100});
    object->GetComponent<Trap>()->OnTriggerEnter(*bus->ColliderBox());
    EXPECT_EQ(Aboard(), 6);
    Spawn("Prefabs/Trap", {0, 0, 200})->GetComponent<Trap>()->OnTriggerEnter(*bus->ColliderBox());
    EXPECT_LT(Aboard(), 6);
}

TEST_F(TrapTest, ATrapThatThrowsSomeoneOutBonksAndOneThatFindsNobodyIsSilent) {
    ASSERT_NE(Spawn("Prefabs/AudioManager"), nullptr);
    world.StepFrames(10);  // the manager starts; past the first effect's spacing
    engine::GameObject* object = Spawn("Prefabs/Trap", {0, 0, 100});
    ASSERT_NE(object, nullptr);
    Trap* trap = object->GetComponent<Trap>();
    const struct {
        int aboard;
        int bonks;
    } cases[] = {{3, 1}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        bus->Container()->ClearPassengers();
        bus_support::Board(*bus, c.aboard);
        ASSERT_EQ(Aboard(), c.aboard);
        crowdbus::support::SilentAudio().ClearLog();
        trap->ActivateTrap(nullptr);
        EXPECT_EQ(crowdbus::support::TimesPlayed("Audio/Trap", true), c.bonks) << c.aboard;
        world.StepFrames(8);
    }
}
