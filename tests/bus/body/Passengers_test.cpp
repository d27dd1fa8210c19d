/*
 * Checks how the bus's passenger container counts, holds and gives up passengers, and how a single
 * passenger walks and flies. The fixture spawns a bus, takes its container and counts the change
 * callbacks, so a test can compare the list, the tallies and the notifications after each boarding
 * or removal. Bus size drives capacity, and the load beyond the seats drives the deformer, so
 * several tests resize the body first and then read both. Timed effects are seen only after the
 * world has been stepped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BusTestSupport.h"
#include "framework/utils/Layer.h"
#include "platform/physics/BoxCollider.h"

namespace {

class PassengersTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        player = SpawnBus();
        ASSERT_NE(player, nullptr);
        store = player->Container();
        ASSERT_NE(store, nullptr);
        store->RegistOnPassengerCountChange([this] { ++countChanges; });
        // Cleared after registering, so a test counts only the changes it causes itself.
        countChanges = 0;
    }
    PlayerController* player = nullptr;
    PassengerContainer* store = nullptr;
    int countChanges = 0;
};

struct CapacityCase {
    float x, z, width;
    int seats, extra;
};

TEST_F(PassengersTest, CapacityFollowsTheBoxAndTheWidth) {
    // The extra room depends on the width value as well as the footprint: the same 3 x 5.5 box
    // keeps 96 seats throughout, but its extra places fall from 82 at width 0.6 to 62 at 0.55 and
    // 56 at 0.3.
    const std::vector<CapacityCase> cases{
        {3.0f, 5.5f, 1.0f, 96, 82},
        {3.0f, 5.5f, 0.6f, 96, 82},
        {3.0f, 5.5f, 0.55f, 96, 62},
        {3.0f, 5.5f, 0.5f, 96, 62},
        {3.0f, 5.5f, 0.3f, 96, 56},
        {1.8f, 3.2f, 0.0f, 24, 28},
        // Too small for any seat: nothing goes negative.
        {0.4f, 0.4f, 0.0f, 0, 2},
        {0.1f, 0.1f, 0.0f, 0, 0},
    };
    for (const CapacityCase& c : cases) {
        player->BusBehaviour()->SetWidth(c.width);
        // This must follow SetWidth, which itself changes the capacity; the last calculation has
        // to be the one for the footprint under test.
        store->RecalculateStandPositions(BusSize::OfFootprint(c.x, c.z, c.width));
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.z << " at width " << c.width);
        EXPECT_EQ(store->MaxRoomCount(), c.seats);
        EXPECT_EQ(store->AddCount(), c.extra);
        EXPECT_GE(store->Capacity(), 0);
    }
}

// The counts and the callback react inside AddPassenger, before any frame is stepped, while the
// scale starts at zero and grows later. Code that needs the number aboard therefore need not wait
// for busWaying to clear.
TEST_F(PassengersTest, ThreeBoardingInOneFrameCountAtOnceWhileTheyGrowIn) {
    std::vector<Passenger*> three{SpawnPassenger(), SpawnPassenger(), SpawnPassenger()};
    const int before = store->ShownCount();
    for (Passenger* p : three) store->AddPassenger(*p);
    EXPECT_EQ(store->ShownCount(), before + 3);
    EXPECT_EQ(store->PassengerCount(), 3);
    EXPECT_EQ(countChanges, 3);
    for (Passenger* p : three) {
        EXPECT_TRUE(p->busWaying);
        EXPECT_EQ(p->gameObject().Layer(), Layer::OnBus);
        EXPECT_EQ(p->transform().Parent(), &store->transform());
        EXPECT_FLOAT_EQ(p->transform().LocalScale().x, 0.0f);
    }
    // 24 frames are enough for the growth to finish, which also clears busWaying.
    StepSeconds(0.4f);
    for (Passenger* p : three) {
        EXPECT_FALSE(p->busWaying);
        EXPECT_NEAR(p->transform().LocalScale().x, 1.0f, 1e-4f);
    }
}

// The colour has two thresholds: white up to and including the 96 seats, yellow from 97 to 177,
// and red once the full capacity of 96 + 82 = 178 is reached. The number after the slash is the
// seats, not the capacity.
TEST_F(PassengersTest, LabelShowsTheCountInTheColourOfTheLoad) {
    player->BusBehaviour()->SetWidth(1.0f);
    player->BusBehaviour()->SetLength(1.0f);
    ASSERT_EQ(store->MaxRoomCount(), 96);
    ASSERT_EQ(store->Capacity(), 178);
    EXPECT_EQ(store->CountText(96), "<color=#FFFFFF>96</color> / 96");
    EXPECT_EQ(store->CountText(97), "<color=#FFEB04>97</color> / 96");
    EXPECT_EQ(store->CountText(177), "<color=#FFEB04>177</color> / 96");
    EXPECT_EQ(store->CountText(178), "<color=#FF0000>178</color> / 96");

    engine::ui::Text* label = store->numTxt.Get();
    ASSERT_NE(label, nullptr);
    Board(*store, 2);
    world->Step();
    EXPECT_FALSE(label->gameObject().ActiveSelf());  // hidden until the bus drives
    player->moveable = true;
    world->Step();
    EXPECT_TRUE(label->gameObject().ActiveSelf());
    EXPECT_EQ(label->text(), "<color=#FFFFFF>2</color> / 96");
}

// Passengers leave from the end of the boarding order: 60 aboard with room for 52 means indices 52
// to 59 go and 0 to 51 stay. Boarding order is kept in a separate vector because the container's
// list no longer holds those thrown out.
TEST_F(PassengersTest, ShrinkingThrowsOutTheNewestAndRecomputesTheBulge) {
    CarBehaviour* body = player->BusBehaviour();
    body->SetWidth(1.0f);
    body->SetLength(1.0f);
    std::vector<Passenger*> boarded;
    for (int i = 0; i < 60; ++i) {
        Passenger* p = SpawnPassenger();
        store->AddPassenger(*p);
        boarded.push_back(p);
    }
    body->SetWidth(0.0f);
    body->SetLength(0.0f);  // 1.8 x 3.2: 24 seats + 28 extra
    ASSERT_EQ(store->Capacity(), 52);
    ASSERT_EQ(store->PassengerCount(), 52);
    for (int i = 0; i < 52; ++i) EXPECT_TRUE(store->IsAboard(*boarded[static_cast<std::size_t>(i)])) << i;
    for (int i = 52; i < 60; ++i) {
        Passenger* p = boarded[static_cast<std::size_t>(i)];
        EXPECT_FALSE(store->IsAboard(*p)) << i;
        EXPECT_NE(p->transform().Parent(), &store->transform()) << i;
    }
    EXPECT_FLOAT_EQ(body->DeformBehaviour()->DeformValue(), 1.0f);  // 28 over the seats, 28 extra
    // Those thrown out are off the bus at once, but their objects become inactive only later,
    // within these 132 frames.
    StepSeconds(2.2f);
    for (int i = 52; i < 60; ++i)
        EXPECT_FALSE(boarded[static_cast<std::size_t>(i)]->gameObject().ActiveSelf()) << i;
    EXPECT_TRUE(boarded[0]->gameObject().ActiveSelf());
}

TEST_F(PassengersTest, BulgeGrowsOnlyPastTheSeats) {
    // With both upgrades at zero the bus has 24 seats and 28 extra places, so 24 aboard fill the
    // seats exactly and the bulge is still zero.
    Board(*store, 24);
    EXPECT_FLOAT_EQ(player->BusBehaviour()->DeformBehaviour()->DeformValue(), 0.0f);
    // Now 31 are aboard, 7 over the seats, which gives 7 / 28 = 0.25.
    Board(*store, 7);
    EXPECT_NEAR(player->BusBehaviour()->DeformBehaviour()->DeformValue(), 7.0f / 28.0f, 1e-6f);
}

TEST_F(PassengersTest, HandingOutTakesARandomPassengerWithItsDoorPoint) {
    Board(*store, 5);
    countChanges = 0;
    // A starting value far from the door shows that the call really writes the point.
    engine::Vector3 down{9, 9, 9};
    const engine::Vector3 door = player->BusBehaviour()->GetDoor(Side::Right)->DoorPosition();
    Passenger* p = store->GetPassenger(Side::Right, down, false);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(store->IsAboard(*p));
    EXPECT_EQ(store->PassengerCount(), 4);
    EXPECT_EQ(countChanges, 1);
    EXPECT_NEAR(down.x, door.x, 1e-4f);
    // The point matches the door across the bus but may lie up to 0.6 to either side of it along
    // the bus.
    EXPECT_LE(std::abs(down.z - door.z), 0.6f + 1e-4f);
    EXPECT_FALSE(p->Body()->IsKinematic());

    // Side::None has no door, so the point comes back as zero. The last argument decides the
    // physics: true leaves the body kinematic, false leaves it dynamic.
    Passenger* trapped = store->GetPassenger(Side::None, down, true);
    ASSERT_NE(trapped, nullptr);
    ExpectNear(down, {0, 0, 0});
    EXPECT_TRUE(trapped->Body()->IsKinematic());

    // Draws spread over the whole list, not always the same end.
    Board(*store, 16);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        // Both ends must be read before the draw, because the draw removes a passenger from this
        // list. The codes are 0 for the first, 2 for the last and 1 for one in between.
        const auto& list = store->Passengers();
        const Passenger* first = list.front().Get();
        const Passenger* last = list.back().Get();
        Passenger* out = store->GetPassenger(Side::Left, down, false);
        seen.push_back(out == first ? 0 : out == last ? 2 : 1);
    }
    // The list shrinks from 19 to 10 over the draws, so an even draw hitting an end all ten times
    // is practically impossible.
    EXPECT_NE(std::count(seen.begin(), seen.end(), 1), 0);
}

// BoardedCount only adds up boardings and is not lowered by handing out: 3 board, 2 leave and 2
// more board, giving 5 boarded but 3 aboard.
TEST_F(PassengersTest, EveryBoardingCountsEvenWhenHandedOutInTheSameFrame) {
    Board(*store, 3);
    engine::Vector3 down;
    // Out again before any frame has passed: a tally of who is aboard between frames misses these.
    ASSERT_NE(store->GetPassenger(Side::Right, down, false), nullptr);
    ASSERT_NE(store->GetPassenger(Side::Left, down, false), nullptr);
    EXPECT_EQ(store->PassengerCount(), 1);
    EXPECT_EQ(store->BoardedCount(), 3);
    // Someone already aboard boards no second time.
    store->AddPassenger(*store->Passengers().front().Get());
    EXPECT_EQ(store->BoardedCount(), 3);
    Board(*store, 2);
    world->Step();
    EXPECT_EQ(store->BoardedCount(), 5);
    EXPECT_EQ(store->PassengerCount(), 3);
}

TEST_F(PassengersTest, HandingOutFromAnEmptyBusGivesNothing) {
    engine::Vector3 down{1, 1, 1};
    EXPECT_EQ(store->GetPassenger(Side::Left, down, false), nullptr);
    // A draw that yields nobody must not notify listeners either.
    EXPECT_EQ(countChanges, 0);
}

TEST_F(PassengersTest, TakingASpecificPassengerActsOnlyOnOneAboard) {
    Board(*store, 3);
    Passenger* aboard = store->Passengers()[1].Get();
    Passenger* outside = SpawnPassenger();
    countChanges = 0;
    // This overload takes out a named passenger; for one who is not aboard, neither the count nor
    // the callback may move.
    store->GetPassenger(*outside);
    EXPECT_EQ(store->PassengerCount(), 3);
    EXPECT_EQ(countChanges, 0);
    store->GetPassenger(*aboard);
    EXPECT_EQ(store->PassengerCount(), 2);
    EXPECT_FALSE(store->IsAboard(*aboard));
    EXPECT_TRUE(aboard->Body()->IsKinematic());
    store->GetPassenger(*aboard);  // a second hit on the same passenger changes nothing
    EXPECT_EQ(store->PassengerCount(), 2);
    EXPECT_EQ(countChanges, 1);
}

TEST_F(PassengersTest, PassengersThatLeaveTheBoxAreBroughtBack) {
    Board(*store, 1);
    Passenger* p = store->Passengers()[0].Get();
    const engine::Vector3 size = player->ColliderBox()->Size();
    struct Case {
        engine::Vector3 local;
        bool inside;
    };
    // The edges themselves count as inside, and 0.01 beyond them does not. The second case is at
    // height 5 and still passes.
    for (const Case& c : std::vector<Case>{{{0, 0.75f, 0}, true},
                                           {{size.x / 2, 5, -size.z / 2}, true},
                                           {{size.x / 2 + 0.01f, 0.75f, 0}, false},
                                           {{0, 0.75f, size.z / 2 + 0.01f}, false}}) {
        p->transform().SetLocalPosition(c.local);
        EXPECT_EQ(p->IsInCollider(size), c.inside) << c.local.x << " " << c.local.z;
    }
    player->BusBehaviour()->DeformBehaviour()->SetDeformValue(0.5f);  // a bulging bus is wider inside
    p->transform().SetLocalPosition({size.x / 2 + 0.2f, 0.75f, 0});
    EXPECT_TRUE(p->IsInCollider(size));

    p->transform().SetLocalPosition({4.0f, 0.75f, 0});
    // From x = 4 the passenger is put back within 0.2 of the centre line, at height 0.75.
    store->GameUpdate();
    const engine::Vector3 back = p->transform().LocalPosition();
    EXPECT_LE(std::abs(back.x), 0.2f);
    EXPECT_LE(std::abs(back.z), 0.2f);
    EXPECT_FLOAT_EQ(back.y, 0.75f);
}

TEST_F(PassengersTest, ClearingReturnsEveryoneToThePool) {
    Board(*store, 4);
    // The pointers are copied first because clearing empties the list they are read from.
    std::vector<Passenger*> all;
    for (const auto& r : store->Passengers()) all.push_back(r.Get());
    store->ClearPassengers();
    EXPECT_EQ(store->PassengerCount(), 0);
    EXPECT_EQ(store->ShownCount(), 0);
    for (Passenger* p : all) {
        EXPECT_FALSE(p->gameObject().ActiveSelf());
        EXPECT_EQ(p->gameObject().Layer(), Layer::Passenger);
        EXPECT_TRUE(p->Body()->IsKinematic());
    }
}

TEST_F(PassengersTest, WalkingTakesItsDistanceAtFiveUnitsASecond) {
    // Well away from the bus, which would otherwise take it aboard.
    Passenger* p = SpawnPassenger();
    // Without a parent, local coordinates are world coordinates, so the route's numbers can be
    // read directly.
    p->transform().SetParent(nullptr);
    p->transform().SetLocalPosition({0, 0, 20});
    bool reached = false;
    p->SetDestination({{3, 0, 24}, {3, 0, 29}}, false);  // 5 + 5 units: 2 s
    p->AddOnReachAction([&] { reached = true; });
    EXPECT_NEAR(p->MoveTween().Duration(), 2.0f, 1e-4f);
    StepSeconds(1.0f);
    EXPECT_FALSE(reached);
    StepSeconds(1.1f);
    EXPECT_TRUE(reached);
    ExpectNear(p->transform().LocalPosition(), {3, 0, 29});
    EXPECT_NEAR(p->transform().EulerAngles().x, 0.0f, 1e-3f);

    // At the level end every walk takes one second.
    p->SetDestination({{40, 0, 9}}, true);
    // The distance is about 42 units, which would take over 8 s at walking speed.
    EXPECT_NEAR(p->MoveTween().Duration(), 1.0f, 1e-4f);
}

TEST_F(PassengersTest, ReachActionRunsAtOnceWithoutAWalk) {
    Passenger* p = SpawnPassenger();
    bool reached = false;
    p->AddOnReachAction([&] { reached = true; });
    EXPECT_TRUE(reached);
}

// A delayed return must belong to one flight, not to the object, since the pool may have given the
// object a new use in the meantime.
TEST_F(PassengersTest, AThrownPassengerReusedBeforeItsReturnIsLeftAlone) {
    Board(*store, 1);
    Passenger* p = store->Passengers()[0].Get();
    store->GetPassenger(*p);
    p->FlyDestory();
    EXPECT_FALSE(p->Body()->IsKinematic());
    world->StepFrames(30);
    MOLVE::Manager::ObjectPool::Instance()->Destory(p);
    Passenger* again = SpawnPassenger();
    // Without the same object coming back, the final check would prove nothing.
    ASSERT_EQ(again, p);  // the pool hands the same one out again
    StepSeconds(2.0f);
    EXPECT_TRUE(p->gameObject().ActiveSelf());  // the old flight's return did not take it
}

}  // namespace
