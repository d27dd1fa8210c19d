// Path tweens (a passenger's walk) start in whatever slot is free, and any slot may run a path for
// the first time; the path tables must not be made again for each such slot.

#include <array>
#include <vector>

#include "TweenTestSupport.h"
#include "support/CountingAllocator.h"

namespace {

using crowdbus::support::AllocationCount;
using engine::Ease;
using engine::Transform;
using engine::Tween;
using engine::Vector3;
using tweentest::Frames;
using tweentest::TweenTest;

TEST_F(TweenTest, PathTweensInSlotsThatNeverRanAPathTakeNoHeapBlock) {
    std::vector<Transform*> walkers;
    for (int i = 0; i < 20; ++i) walkers.push_back(&Make("Walker"));
    Transform& holder = Make("Holder");
    const std::array<Vector3, 2> points{Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 1.0f)};
    auto walkRound = [&] {
        const std::size_t before = AllocationCount();
        for (Transform* walker : walkers) Tween::LocalPath(*walker, points, 0.1f).SetEase(Ease::Linear);
        for (int i = 0; i < Frames(0.2f); ++i) world.Step();
        return AllocationCount() - before;
    };
    walkRound();
    for (int round = 0; round < 3; ++round) {
        // Long tweens take the slots the walks just left, so the next walks run in fresh ones.
        for (int i = 0; i < 30; ++i) Tween::LocalScale(holder, 2.0f, 60.0f);
        EXPECT_EQ(walkRound(), 0u) << "round " << round;
    }
    for (Transform* walker : walkers) EXPECT_EQ(walker->LocalPosition(), points[1]);
    EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 90u);
}

}  // namespace
