#include "framework/coroutine/FramePool.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/coroutine/Routine.h"
#include "framework/coroutine/WaitForFrame.h"
#include "platform/core/World.h"

namespace {

using MOLVE::Coroutine::CoroutineManager;
using MOLVE::Coroutine::Routine;
namespace FramePool = MOLVE::Coroutine::FramePool;

Routine Counts(int& count, int steps) {
    for (int i = 0; i < steps; ++i) {
        ++count;
        co_yield nullptr;
    }
}

// A frame bigger than the first size the pool keeps.
Routine Big(int& count) {
    volatile char scratch[300] = {};
    scratch[0] = 1;
    co_yield nullptr;
    count += scratch[0];
}

TEST(FramePool, FramesAreReusedSoTheBlocksStayAtThePeakLoad) {
    engine::World world;
    auto* manager = CoroutineManager::Instance();
    int count = 0;
    auto round = [&] {
        for (int i = 0; i < 30; ++i) {
            manager->Start(Counts(count, 2));
            manager->Start(Big(count));
        }
        for (int i = 0; i < 4; ++i) manager->UpdateCoroutine();
    };
    round();
    const std::size_t peak = FramePool::BlockCount();
    EXPECT_GE(peak, 60u);
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(FramePool::BlockCount(), peak);
    EXPECT_EQ(count, 6 * 30 * 3);
    EXPECT_EQ(manager->Count(), 0u);
}

TEST(FramePool, AFrameMayOutliveTheWorldItsBlockCameFrom) {
    int count = 0;
    std::vector<Routine> kept;
    {
        engine::World world;
        kept.push_back(Counts(count, 3));
        kept.push_back(Big(count));
        ASSERT_TRUE(kept[0].MoveNext());
        EXPECT_EQ(count, 1);
    }
    // The world and its pool are gone; the frames still run and are freed.
    EXPECT_TRUE(kept[0].MoveNext());
    EXPECT_EQ(count, 2);
    kept.clear();
}

TEST(FramePool, FramesMadeWithoutAWorldComeFromTheHeap) {
    int count = 0;
    {
        Routine loose = Counts(count, 2);
        EXPECT_TRUE(loose.MoveNext());
        EXPECT_TRUE(loose.MoveNext());
        EXPECT_FALSE(loose.MoveNext());
    }
    EXPECT_EQ(count, 2);
}

}  // namespace
