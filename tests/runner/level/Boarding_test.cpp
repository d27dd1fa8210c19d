/*
 * Drives a nearly full bus through a waiting crowd and checks that it fills exactly to capacity
 * while the others stay on the road. The fixture lays road tiles and spawns the bus at its
 * smallest size. Board puts passengers straight into the container, whereas Crowd places a group
 * in the bus's way that gets aboard only by the drive itself. Nothing moves forward until the test
 * sets `moveable`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LevelTestSupport.h"
#include "bus/CarBehaviour.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/road/PassengerGroup.h"
#include "economy/UpgradeManager.h"
#include "framework/pool/ObjectPool.h"
#include "framework/utils/Layer.h"
#include "runner/InputManager.h"
#include "runner/PlayerController.h"

using Korvane::Runner::PlayerController;

namespace {

// The real bus driving on real road tiles into a real crowd.
class BoardingTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        auto* upgrades = MOLVE::Manager::UpgradeManager::Instance();
        // Both upgrades are zeroed before the bus is spawned, because it takes its size from them
        // when it starts.
        upgrades->Get(MOLVE::Manager::UpgradeType::Width)->Setvalue(0.0f);
        upgrades->Get(MOLVE::Manager::UpgradeType::Length)->Setvalue(0.0f);
        for (float z : {-30.0f, 0.0f, 30.0f}) ASSERT_NE(Spawn("Prefabs/Road-Base", {0, 0, z}), nullptr);
        engine::GameObject* object = Spawn("Prefabs/Bus");
        ASSERT_NE(object, nullptr);
        bus = object->GetComponent<PlayerController>();
        ASSERT_NE(bus, nullptr);
        // Steering is not wanted here; the finger reader would cancel nothing anyway.
        if (auto* input = object->GetComponentInChildren<Korvane::Runner::InputManager>())
            input->SetEnabled(false);
        world.StepFrames(30);  // started, sized from the upgrades
        bus->SetMaxXPosition(5);
    }
    PassengerGroup* Crowd(int n, engine::Vector3 at) {
        engine::GameObject* object = Spawn("Prefabs/PassengerGroup", at);
        PassengerGroup* group = object != nullptr ? object->GetComponent<PassengerGroup>() : nullptr;
        EXPECT_NE(group, nullptr);
        if (group == nullptr) return nullptr;
        // Equal bounds leave a single possible count, so the group has exactly n passengers.
        group->range.min = group->range.max = static_cast<float>(n);
        group->CreatePassengers(0.05f, 0.2f);
        return group;
    }
    void Board(int n) {
        for (int i = 0; i < n; ++i) {
            Passenger* p =
                MOLVE::Manager::ObjectPool::Instance()->Instantiate<Passenger>("Prefabs/Passenger");
            // A failed ASSERT leaves only this helper, not the test; the count check after
            // boarding catches a short load.
            ASSERT_NE(p, nullptr);
            p->transform().SetPosition({0, 0, -100});
            bus->Container()->AddPassenger(*p);
        }
    }
    PlayerController* bus = nullptr;
};

}  // namespace

TEST_F(BoardingTest, ACrowdBoardsUpToCapacityAndTheRestArePushedAside) {
    PassengerContainer* store = bus->Container();
    const int capacity = store->Capacity();
    ASSERT_EQ(capacity, 24 + 28);  // the smallest bus
    // Leaves three places free: 49 of 52 are taken, so of the nine waiting three can board and six
    // cannot.
    Board(capacity - 3);
    world.StepFrames(60);  // the load settles inside the walls
    ASSERT_EQ(store->PassengerCount(), capacity - 3);

    PassengerGroup* crowd = Crowd(9, {0, 0, 12});
    ASSERT_NE(crowd, nullptr);
    // Passengers and their x positions are noted before the bus moves, so that each can be
    // compared with its own starting place.
    std::vector<Passenger*> waiting;
    for (const auto& ref : crowd->Passengers()) waiting.push_back(ref.Get());
    ASSERT_EQ(waiting.size(), 9u);
    std::vector<float> xBefore;
    for (Passenger* p : waiting) xBefore.push_back(p->transform().Position().x);

    bus->moveable = true;
    // The crowd is centred on z 12, so the bus's origin has passed the middle of it when this
    // ends.
    ASSERT_TRUE(world.StepUntil([&] { return bus->transform().Position().z > 12.0f; }, 600));
    EXPECT_EQ(store->PassengerCount(), capacity);
    EXPECT_FALSE(store->Available());

    int aboard = 0, left = 0, pushed = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        Passenger* p = waiting[i];
        if (store->IsAboard(*p)) {
            ++aboard;
            EXPECT_EQ(p->gameObject().Layer(), Layer::OnBus);
            continue;
        }
        ++left;
        EXPECT_EQ(p->gameObject().Layer(), Layer::Passenger);
        EXPECT_TRUE(p->gameObject().ActiveInHierarchy());
        // Pushed away from the bus's middle, to the side it stood on.
        const float x = p->transform().Position().x;
        // Counts a passenger that moved outward by more than 0.05 without changing sides: 0.5 to
        // 0.7 counts, 0.5 to -0.7 does not. One that started at exactly 0 may go either way.
        if (std::fabs(x) > std::fabs(xBefore[i]) + 0.05f &&
            (xBefore[i] == 0.0f || (x > 0) == (xBefore[i] > 0)))
            ++pushed;
    }
    EXPECT_EQ(aboard, 3);
    EXPECT_EQ(left, 6);
    // One pushed passenger is enough here; the six need not all have moved.
    EXPECT_GT(pushed, 0);
}
