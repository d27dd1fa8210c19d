/*
 * Checks what a trap does to a bus: how many passengers it throws out, and the sound, haptic
 * pulse, knock and fling that go with it. Most tests call ActivateTrap directly, with null for a
 * plain trap or with a passenger's collider for a bladed one; a few move the bus onto the trap and
 * let physics report the contact. TrapHitTest adds recording haptics and a visual to knock. Hits
 * close in time merge into one, so tests that want a new hit step the world for a while first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "BusSupport.h"
#include "LevelTestSupport.h"
#include "fx/FXManager.h"
#include "fx/HitReaction.h"
#include "fx/VibratorManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "runner/Trap.h"
#include "runner/TrapTrigger.h"
#include "support/SoundLog.h"

using MOLVE::Game::Trap;
using MOLVE::Game::TrapTrigger;

namespace {

class TrapTest : public LevelWorldTest {
protected:
    // The bus waits at z = -20, away from the places where the tests put their traps.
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

// The most a trap throws stays below half of those aboard, halved as a whole number: 10 / 2 = 5
// allows up to 4, and 51 / 2 = 25 allows up to 24. With one to four aboard exactly one goes, and
// an empty bus loses nobody.
TEST(TrapDraw, APlainTrapThrowsOneToLessThanHalf) {
    engine::World world;
    // This test has no fixture, so it seeds the generator itself to get the same draws on each
    // run.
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
    // These are the sizes where the draw leaves no choice, so the count after the contact is
    // exact.
    for (int aboard : {2, 3, 1}) {
        bus->Container()->ClearPassengers();
        bus_support::Board(*bus, aboard);
        ASSERT_EQ(Aboard(), aboard);
        // Gives each round its own place: traps at 80, 120 and 40, with earlier ones still in the
        // world.
        const float z = 40.0f * static_cast<float>(aboard);
        Spawn("Prefabs/Trap", {0, 0, z});
        bus->transform().SetPosition({0, 0, z});
        world.StepFrames(3);
        EXPECT_EQ(Aboard(), aboard - 1) << aboard;
        // Moves clear of the trap so that the next round starts without a contact.
        bus->transform().SetPosition({0, 0, z + 20});
        world.StepFrames(3);
    }
}

// The number lost is random, so forty rounds check its bounds, and the set shows that it really
// varies.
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
        // Destroyed and stepped away so that used traps do not pile up in the world.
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

// A bladed trap gets the collider its part has touched and acts on that one passenger, provided
// the bus still holds them. The test sets up one passenger to hit, one to leave alone and one
// already handed out.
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
        // Takes the passenger out of the container, so after three rounds the bus is empty.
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
    // The third passenger was handed out and not put back, so touching them leaves the count at 1.
    trap->ActivateTrap(aboard[2]->gameObject().GetComponent<engine::Collider>());
    EXPECT_EQ(store->PassengerCount(), 1);
    EXPECT_TRUE(store->IsAboard(*aboard[1]));
}

// The bladed trap leaves contacts to its parts, so the bus box touching the trap itself changes
// nothing. The same call on a plain trap throws out one or two of the six.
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
    // The empty bus comes between two real hits, so its silence is checked on a trap that has
    // already made a sound and can do so again.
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
        world.StepFrames(30);  // past the moment that makes later contacts part of the same hit
    }
}

namespace {

// A bus with a visual node to knock, haptics that remember what they were asked, and the sound.
class TrapHitTest : public TrapTest {
protected:
    void SetUp() override {
        TrapTest::SetUp();
        // Stored settings are wiped before the vibrator state is reset, so a switch saved by an
        // earlier test does not decide whether pulses are sent.
        engine::KeyValueStore::Device().DeleteAll();
        VibratorManager::ResetForTests();
        engine::Haptics::SetCurrent(&haptics);
        ASSERT_NE(Spawn("Prefabs/AudioManager"), nullptr);
        FXManager::Instance();
        engine::Transform* body = bus->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        // A child of the body that carries the HitReaction, so a knock can move the looks while
        // the bus keeps its own position.
        visual = engine::GameObject::Create("Visual", body);
        reaction = visual->AddComponent<HitReaction>();
        world.StepFrames(10);  // the manager starts; past the first effect's spacing
        crowdbus::support::SilentAudio().ClearLog();
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        engine::Haptics::SetCurrent(nullptr);
        VibratorManager::ResetForTests();
        engine::KeyValueStore::Device().DeleteAll();
        TrapTest::TearDown();
    }
    int Bonks() const { return crowdbus::support::TimesPlayed("Audio/Trap", true); }
    // Counts heavy impacts only; other haptic types are left out.
    int Pulses() const {
        return static_cast<int>(
            std::count(haptics.Played().begin(), haptics.Played().end(), engine::HapticTypes::HeavyImpact));
    }
    // Returns everyone in the container, in its order, which equals the n boarded only if the bus
    // was empty before.
    std::vector<Passenger*> TakeAboard(int n) {
        bus_support::Board(*bus, n);
        std::vector<Passenger*> aboard;
        for (const engine::Ref<Passenger>& p : bus->Container()->Passengers()) aboard.push_back(p.Get());
        return aboard;
    }

    engine::DesktopHaptics haptics;
    engine::GameObject* visual = nullptr;
    HitReaction* reaction = nullptr;
};

}  // namespace

// The height difference is dropped and the rest scaled to length 5. From (2, 0, 2) to (5, 1, 6)
// the offset is 3 and 4, already 5 long, so the result is (3, 0, 4). With no level offset there is
// no direction to scale, and -z is used.
TEST(TrapFling, PassengersAreFlungLevelAndOutwardFromTheTrap) {
    const struct {
        engine::Vector3 trap, passenger, away;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}},
        {{0, 0, 10}, {0, 3, 7}, {0, 0, -5}},
        {{2, 0, 2}, {5, 1, 6}, {3, 0, 4}},
        {{1, 0, 1}, {1, 2, 1}, {0, 0, -5}},  // right above it: straight back
    };
    for (const auto& c : cases) {
        const engine::Vector3 away = Trap::FlingAway(c.trap, c.passenger, 5.0f);
        EXPECT_NEAR(away.x, c.away.x, 1e-4f);
        EXPECT_NEAR(away.y, c.away.y, 1e-4f);
        EXPECT_NEAR(away.z, c.away.z, 1e-4f);
    }
}

// Four passengers are hit three frames apart, and each is thrown out, leaving 6 - 4 = 2. Sound and
// pulse come once, because each contact falls close enough to the one before to count as the same
// hit.
TEST_F(TrapHitTest, ABladedPassIsOneHitHoweverManyItThrowsOut) {
    engine::GameObject* object = Spawn("Prefabs/Trap-Blades", {0, 0, 100});
    ASSERT_NE(object, nullptr);
    Trap* trap = object->GetComponent<Trap>();
    const std::vector<Passenger*> aboard = TakeAboard(6);
    ASSERT_EQ(aboard.size(), 6u);
    // The blades meet the passengers a few frames apart as the bus runs through.
    for (int i = 0; i < 4; ++i) {
        trap->ActivateTrap(
            aboard[static_cast<std::size_t>(i)]->gameObject().GetComponent<engine::Collider>());
        world.StepFrames(3);
    }
    EXPECT_EQ(Aboard(), 2);
    EXPECT_EQ(Bonks(), 1);
    EXPECT_EQ(Pulses(), 1);
    // Once the blades have been clear of the bus for a moment, the next trap is a new hit.
    world.StepFrames(30);
    trap->ActivateTrap(aboard[4]->gameObject().GetComponent<engine::Collider>());
    EXPECT_EQ(Bonks(), 2);
    EXPECT_EQ(Pulses(), 2);
}

// Each trap throws at least one, so two traps leave ten or fewer of the twelve aboard, yet the
// shared contact gives one sound and one pulse.
TEST_F(TrapHitTest, TwoPlainTrapsSideBySideTouchedAtOnceAreOneHit) {
    TakeAboard(12);
    Spawn("Prefabs/Trap", {-1, 0, 60});
    Spawn("Prefabs/Trap", {1, 0, 60});
    bus->transform().SetPosition({0, 0, 60});
    world.StepFrames(3);
    EXPECT_LT(Aboard(), 11) << "both traps threw passengers out";
    EXPECT_EQ(Bonks(), 1);
    EXPECT_EQ(Pulses(), 1);
}

TEST_F(TrapHitTest, AHitKnocksTheBusVisualAndLeavesTheBusOnItsCourse) {
    TakeAboard(6);
    const engine::Vector3 home = visual->transform().LocalPosition();
    const engine::Vector3 busAt = bus->transform().Position();
    // Activated directly at a distance, so the bus has no reason to move and its position can be
    // compared exactly.
    Spawn("Prefabs/Trap", {0, 0, 100})->GetComponent<Trap>()->ActivateTrap(nullptr);
    EXPECT_TRUE(reaction->Playing());
    world.StepFrames(4);
    EXPECT_GT(glm::length(visual->transform().LocalPosition() - home), 0.005f);
    EXPECT_EQ(bus->transform().Position(), busAt);
    // Sixty more frames are enough for the knock to play out, after which the visual must be
    // exactly back at its start, not merely near it.
    world.StepFrames(60);
    EXPECT_FALSE(reaction->Playing());
    EXPECT_EQ(visual->transform().LocalPosition(), home);
}

// With nobody aboard there is no hit, so knock, sound and pulse all stay away. The haptics switch
// silences the pulse alone: the second hit still knocks the visual and makes its sound.
TEST_F(TrapHitTest, AnEmptyBusIsNotKnockedAndHapticsOffMeansNoPulse) {
    Trap* trap = Spawn("Prefabs/Trap", {0, 0, 100})->GetComponent<Trap>();
    trap->ActivateTrap(nullptr);
    EXPECT_FALSE(reaction->Playing());
    EXPECT_EQ(Bonks(), 0);
    EXPECT_EQ(Pulses(), 0);

    VibratorManager::SetVibratorEnable(false);
    TakeAboard(4);
    trap->ActivateTrap(nullptr);
    EXPECT_TRUE(reaction->Playing());
    EXPECT_EQ(Bonks(), 1);
    EXPECT_EQ(Pulses(), 0);
}

TEST_F(TrapHitTest, ThrownOutPassengersAreSeenFlungAwayAndComeBackWholeToThePool) {
    // Real passengers, whose looks are children of the body.
    engine::GameObject* original = engine::Resources::LoadTemplate("Prefabs/Passenger");
    ASSERT_NE(original, nullptr);
    std::vector<Passenger*> aboard;
    for (int i = 0; i < 10; ++i) {
        auto* p = engine::Instantiate(*original, bus->transform().Position(), engine::Quat::Identity())
                      ->GetComponent<Passenger>();
        ASSERT_NE(p, nullptr);
        bus->Container()->AddPassenger(*p);
        aboard.push_back(p);
    }
    // Read before the trap acts, as the resting place the torso must return to once the passenger
    // is back in the pool.
    const engine::Vector3 torsoRest = aboard[0]->transform().Find("Torso")->LocalPosition();
    // Two units ahead of the bus, so the direction away from the trap is well defined.
    const engine::Vector3 trapAt = bus->transform().Position() + engine::Vector3(0, 0, 2);
    Trap* trap = Spawn("Prefabs/Trap", trapAt)->GetComponent<Trap>();
    // Distance from the trap along the ground; height is left out because the toss also changes
    // it.
    const auto level = [&](const engine::Transform& t) {
        const engine::Vector3 d = t.Position() - trapAt;
        return std::sqrt(d.x * d.x + d.z * d.z);
    };
    trap->ActivateTrap(nullptr);
    std::vector<Passenger*> thrown;
    // The draw picks who goes, so the thrown ones are found by asking the container who is no
    // longer aboard.
    for (Passenger* p : aboard)
        if (!bus->Container()->IsAboard(*p)) thrown.push_back(p);
    ASSERT_FALSE(thrown.empty());
    // Seconds turned into frames at 60 per second, plus two so that the fling has run its full
    // length.
    world.StepFrames(static_cast<int>(trap->flingSeconds * 60) + 2);
    for (Passenger* p : thrown) {
        // The torso is a child of the body, so its world position holds the body's own flight and
        // the fling added to the looks.
        const engine::Transform& torso = *p->transform().Find("Torso");
        // The looks are where the fling took them: the body's toss and the trap's distance on top.
        EXPECT_GT(level(torso), level(p->transform()) + 0.5f * trap->flingDistance);
        EXPECT_FALSE(bus->Container()->IsAboard(*p));
    }
    // Waits out the delay after which a flying passenger is recycled, with ten frames to spare.
    world.StepFrames(static_cast<int>(Passenger::FlyRecycleDelay * 60) + 10);
    for (Passenger* p : thrown) {
        EXPECT_FALSE(p->gameObject().ActiveSelf()) << "back in the pool";
        // The local position is compared because the pooled body may stand anywhere; an offset
        // left over from the fling would show up in the passenger's next crowd.
        const engine::Vector3 torso = p->transform().Find("Torso")->LocalPosition();
        EXPECT_NEAR(glm::length(torso - torsoRest), 0.0f, 1e-4f) << "whole again for its next crowd";
    }
    // No fling may stay registered for a passenger who is back in the pool.
    EXPECT_EQ(FXManager::Instance()->FlingCount(), 0u);
}
