#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/SweepBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace {

using engine::detail::SweepBroadphase;

// The same boxes in the batched broadphase and in the library's own: after every change both
// must hold the same pairs and answer box queries the same.
class SweepBroadphaseTest : public ::testing::Test {
protected:
    static constexpr int kBoxes = 300;

    struct Box {
        btBroadphaseProxy* ours = nullptr;
        btBroadphaseProxy* theirs = nullptr;
    };

    SweepBroadphaseTest()
        : ours(btVector3(-100, -100, -100), btVector3(100, 100, 100), 1024),
          theirs(btVector3(-100, -100, -100), btVector3(100, 100, 100), 1024, nullptr, true) {
        for (int i = 0; i < kBoxes; ++i) ids[i] = i;
    }

    // A packed pile near the origin, like a bus load, with some boxes further out.
    std::pair<btVector3, btVector3> RandomBounds() {
        std::uniform_real_distribution<float> near(-3.0f, 3.0f);
        std::uniform_real_distribution<float> far(-60.0f, 60.0f);
        std::uniform_real_distribution<float> size(0.2f, 1.5f);
        const bool packed = rng() % 4 != 0;
        const btVector3 centre =
            packed ? btVector3(near(rng), near(rng), near(rng)) : btVector3(far(rng), near(rng), far(rng));
        const btVector3 half(size(rng), size(rng), size(rng));
        return {centre - half, centre + half};
    }

    // As the physics world adds a volume: made, then given its bounds (which queries read).
    void Create(int i) {
        const auto [min, max] = RandomBounds();
        boxes[i].ours = ours.createProxy(min, max, BOX_SHAPE_PROXYTYPE, &ids[i], 1, -1, nullptr);
        boxes[i].theirs = theirs.createProxy(min, max, BOX_SHAPE_PROXYTYPE, &ids[i], 1, -1, nullptr);
        ours.setAabb(boxes[i].ours, min, max, nullptr);
        theirs.setAabb(boxes[i].theirs, min, max, nullptr);
    }

    void Destroy(int i) {
        ours.destroyProxy(boxes[i].ours, nullptr);
        theirs.destroyProxy(boxes[i].theirs, nullptr);
        boxes[i] = {};
    }

    void Place(int i, const btVector3& min, const btVector3& max) {
        ours.setAabb(boxes[i].ours, min, max, nullptr);
        theirs.setAabb(boxes[i].theirs, min, max, nullptr);
    }

    void Move(int i) {
        const auto [min, max] = RandomBounds();
        ours.setAabb(boxes[i].ours, min, max, nullptr);
        theirs.setAabb(boxes[i].theirs, min, max, nullptr);
    }

    static std::set<std::pair<int, int>> PairsOf(btBroadphaseInterface& broadphase) {
        std::set<std::pair<int, int>> pairs;
        btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < array.size(); ++i) {
            const int a = *static_cast<const int*>(array[i].m_pProxy0->m_clientObject);
            const int b = *static_cast<const int*>(array[i].m_pProxy1->m_clientObject);
            pairs.emplace(std::min(a, b), std::max(a, b));
        }
        return pairs;
    }

    struct Collect : btBroadphaseAabbCallback {
        std::set<int> found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.insert(*static_cast<const int*>(proxy->m_clientObject));
            return true;
        }
    };

    std::set<int> Query(btBroadphaseInterface& broadphase, const btVector3& min, const btVector3& max) {
        Collect collect;
        broadphase.aabbTest(min, max, collect);
        return collect.found;
    }

    std::mt19937 rng{7};
    int ids[kBoxes];
    Box boxes[kBoxes];
    SweepBroadphase ours;
    bt32BitAxisSweep3 theirs;
};

TEST_F(SweepBroadphaseTest, BatchedRemovalsKeepThePairsAndQueriesOfTheLibrarysOwn) {
    for (int i = 0; i < 200; ++i) Create(i);
    ASSERT_FALSE(PairsOf(theirs).empty());
    for (int round = 0; round < 60; ++round) {
        // Many out at once (a crowd recycled), some moved meanwhile, some new ones made, and
        // queries before the next compaction.
        const int removals = static_cast<int>(rng() % 40);
        for (int k = 0; k < removals; ++k) {
            const int i = static_cast<int>(rng() % kBoxes);
            if (boxes[i].ours != nullptr) Destroy(i);
        }
        for (int k = 0; k < 30; ++k) {
            const int i = static_cast<int>(rng() % kBoxes);
            if (boxes[i].ours != nullptr)
                Move(i);
            else
                Create(i);
        }
        ASSERT_EQ(PairsOf(ours), PairsOf(theirs)) << "round " << round;
        ASSERT_TRUE(ours.EdgesConsistent()) << "round " << round;
        if (round % 3 == 0) {
            const auto [min, max] = RandomBounds();
            const auto q = Query(ours, min, max);
            ASSERT_TRUE(ours.EdgesConsistent()) << "after query round " << round;
            ASSERT_EQ(q, Query(theirs, min, max)) << "round " << round;
            EXPECT_EQ(ours.PendingRemovals(), 0u);
        } else if (round % 3 == 1) {
            ours.Compact();
            ASSERT_TRUE(ours.EdgesConsistent()) << "after compact round " << round;
        }
    }
    ours.Compact();
    EXPECT_EQ(ours.PendingRemovals(), 0u);
    for (int i = 0; i < kBoxes; ++i)
        if (boxes[i].ours != nullptr) Move(i);
    EXPECT_EQ(PairsOf(ours), PairsOf(theirs));
}

// A load riding in the bus: the group shifted at once (then given its exact bounds, as the
// physics does) must end with the pairs the library's one-by-one moves give, whichever way and
// however far it goes, passing other boxes whole or in part.
TEST_F(SweepBroadphaseTest, ShiftingAGroupTogetherKeepsThePairsOfMovingItsBoxesOneByOne) {
    constexpr int kLoad = 120;
    for (int i = 0; i < kBoxes; ++i) Create(i);
    std::vector<btVector3> min(kLoad), max(kLoad);
    for (int i = 0; i < kLoad; ++i) {
        const auto [lo, hi] = RandomBounds();
        min[i] = lo;
        max[i] = hi;
        Place(i, lo, hi);
    }
    std::vector<btBroadphaseProxy*> group;
    for (int i = 0; i < kLoad; ++i) group.push_back(boxes[i].ours);
    ASSERT_EQ(PairsOf(ours), PairsOf(theirs));
    std::uniform_real_distribution<float> step(-0.6f, 0.6f);
    std::uniform_real_distribution<float> jump(-8.0f, 8.0f);
    for (int round = 0; round < 80; ++round) {
        const bool far = round % 10 == 9;
        const btVector3 delta(far ? jump(rng) : step(rng), round % 4 == 0 ? step(rng) : 0.0f,
                              far ? jump(rng) : step(rng) + 0.3f);
        ASSERT_TRUE(ours.ShiftTogether(group, delta, nullptr));
        for (int i = 0; i < kLoad; ++i) {
            min[i] += delta;
            max[i] += delta;
            Place(i, min[i], max[i]);
        }
        // Others move meanwhile, as the road's bodies do.
        for (int k = 0; k < 5; ++k) Move(kLoad + static_cast<int>(rng() % (kBoxes - kLoad)));
        ASSERT_TRUE(ours.EdgesConsistent()) << "round " << round;
        ASSERT_EQ(PairsOf(ours), PairsOf(theirs)) << "round " << round;
    }
}

TEST_F(SweepBroadphaseTest, AShiftThatWouldLeaveTheWorldChangesNothing) {
    for (int i = 0; i < 20; ++i) Create(i);
    std::vector<btBroadphaseProxy*> group{boxes[0].ours, boxes[1].ours};
    const auto before = PairsOf(ours);
    EXPECT_FALSE(ours.ShiftTogether(group, btVector3(0, 0, 500), nullptr));
    EXPECT_TRUE(ours.EdgesConsistent());
    EXPECT_EQ(PairsOf(ours), before);
}

}  // namespace
