/*
 * Checks the crowd a PassengerGroup makes when it is created: how many passengers stand there, in
 * which rings, and how they go back to the object pool on a reset. Group writes the range on the
 * prefab template and then instantiates it, since the count is settled at creation. Passengers
 * come from a shared pool, so crowds made earlier in a test count against its cap.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LevelTestSupport.h"
#include "bus/Passenger.h"
#include "bus/road/PassengerGroup.h"
#include "framework/pool/ObjectPool.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace {

class PassengerGroupTest : public LevelWorldTest {
protected:
    PassengerGroup* Group(float min, float max) {
        // The range must be in place before the crowd is made at creation: set it on a template.
        engine::GameObject* original = engine::Resources::LoadTemplate("Prefabs/PassengerGroup");
        EXPECT_NE(original, nullptr);
        if (original == nullptr) return nullptr;
        auto* templateGroup = original->GetComponent<PassengerGroup>();
        // Both bounds are written on each call, so a range left on the template by an earlier call
        // does not carry over.
        templateGroup->range.min = min;
        templateGroup->range.max = max;
        return engine::Instantiate(*original, engine::Vector3(2, 0, 50), engine::Quat::Identity())
            ->GetComponent<PassengerGroup>();
    }
};

}  // namespace

TEST_F(PassengerGroupTest, CountIsTheRangeRoundedHalfToEven) {
    const struct {
        float min, max;
        std::size_t count;
    } cases[] = {{0, 0.4f, 0}, {0.5f, 0.5f, 0}, {1.5f, 1.5f, 2}, {2.5f, 2.5f, 2}, {9, 9, 9}};
    for (const auto& c : cases) {
        PassengerGroup* group = Group(c.min, c.max);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Passengers().size(), c.count) << c.min << ".." << c.max;
    }
}

TEST_F(PassengerGroupTest, NineStandOneInTheMiddleAndEightOnTheFirstRing) {
    PassengerGroup* group = Group(9, 9);
    ASSERT_NE(group, nullptr);
    const auto& crowd = group->Passengers();
    ASSERT_EQ(crowd.size(), 9u);
    EXPECT_EQ(crowd[0].Get()->transform().LocalPosition(), engine::Vector3(0, 0, 0));
    // The angle between neighbours on a ring of radius 0.5: asin(0.5) + 0.2 is about 0.724
    // radians, and a full turn of 6.283 holds eight whole steps of that.
    const float step = std::asin(0.25f / 0.5f) + 0.2f;
    for (std::size_t j = 1; j < crowd.size(); ++j) {
        Passenger* p = crowd[j].Get();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->transform().Parent(), &group->transform());
        const engine::Vector3 local = p->transform().LocalPosition();
        EXPECT_NEAR(std::sqrt(local.x * local.x + local.z * local.z), 0.5f, 1e-4f);
        // The first on the ring, j = 1, stands at angle 0, which is local (0, 0, 0.5).
        const float angle = static_cast<float>(j - 1) * step;
        EXPECT_NEAR(local.x, 0.5f * std::sin(angle), 1e-4f);
        EXPECT_NEAR(local.z, 0.5f * std::cos(angle), 1e-4f);
        // Waiting passengers face the oncoming bus.
        EXPECT_NEAR(p->transform().Forward().z, -1.0f, 1e-4f);
    }
}

// The same step formula at radius 1.0 gives about 0.453 radians and room for 13, and at 1.5 about
// 0.367 and room for 17. With the one in the middle that makes 1 + 8 + 13 + 17 = 39, so the outer
// ring is exactly full.
TEST_F(PassengerGroupTest, RingsHoldOneEightThirteenSeventeen) {
    PassengerGroup* group = Group(39, 39);
    ASSERT_NE(group, nullptr);
    int rings[4] = {0, 0, 0, 0};
    for (const auto& ref : group->Passengers()) {
        const engine::Vector3 p = ref.Get()->transform().LocalPosition();
        // Rings are 0.5 apart, so a distance of 1.0 is ring 2; rounding absorbs the float error of
        // the square root.
        const int ring = static_cast<int>(std::lround(std::sqrt(p.x * p.x + p.z * p.z) / 0.5f));
        // Must stop the test, because the ring number indexes the array next.
        ASSERT_LT(ring, 4);
        ++rings[ring];
    }
    EXPECT_EQ(rings[0], 1);
    EXPECT_EQ(rings[1], 8);
    EXPECT_EQ(rings[2], 13);
    EXPECT_EQ(rings[3], 17);
}

TEST_F(PassengerGroupTest, AResetReturnsTheWaitingCrowdAndMakesANewOne) {
    PassengerGroup* group = Group(5, 5);
    ASSERT_NE(group, nullptr);
    std::vector<Passenger*> before;
    for (const auto& ref : group->Passengers()) before.push_back(ref.Get());
    group->ResetSpawnable();
    ASSERT_EQ(group->Passengers().size(), 5u);
    for (const auto& ref : group->Passengers()) EXPECT_TRUE(ref.Get()->gameObject().ActiveInHierarchy());
    // The pool hands the same five back: nothing leaked, nothing doubled.
    std::vector<Passenger*> after;
    for (const auto& ref : group->Passengers()) after.push_back(ref.Get());
    // The pool may hand passengers out in another order, so both lists are sorted and compared as
    // sets.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

TEST_F(PassengerGroupTest, ACrowdPastWhatThePoolHoldsStopsAtTheRefusalWithOneLinePerLevel) {
    // The pool exists once a passenger has been made; its cap is lowered so a test can reach it.
    ASSERT_NE(Group(1, 1), nullptr);
    auto* pools = MOLVE::Manager::ObjectPool::Instance();
    MOLVE::Manager::Pool<Passenger>* pool = nullptr;
    for (auto* p : pools->GetPoolType<Passenger>())
        if (p->name == "Passenger") pool = p;
    ASSERT_NE(pool, nullptr);
    // The first crowd's passenger stays out, which leaves five of the six for the next group.
    pool->maxCount = 6;

    engine::LogCapture capture;
    // Set in code, past anything the loader lets through: without a bound it asks for billions.
    PassengerGroup* group = Group(1e12f, 1e12f);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Passengers().size(), 5u) << "six entries: the first crowd's one and five more";
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    // The group gives its five back, asks for the same huge crowd and is refused again, this time
    // without a log line.
    group->ResetSpawnable();
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "the same level: the pool has said it once";

    pools->RearmOverflowNotices();  // a new level
    // Refused as before, but the notice is armed again and a second line appears.
    group->ResetSpawnable();
    EXPECT_EQ(group->Passengers().size(), 5u);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
}
