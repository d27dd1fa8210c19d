#include "framework/pool/ReferencePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/pool/ReferenceBase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using engine::LogLevel;
using MOLVE::Manager::ReferenceBase;
using MOLVE::Manager::ReferencePool;
using MOLVE::Manager::RPool;

// Each test uses its own types: the reference pools live for the whole process.
struct Order : ReferenceBase {
    int id = 0;
};
struct Shipment : ReferenceBase {};
struct Capped : ReferenceBase {};
struct Released : ReferenceBase {};
struct Returned : ReferenceBase {};
struct NeverPooled : ReferenceBase {};
namespace other {
struct Order : ReferenceBase {};
}  // namespace other

bool Logged(const engine::LogCapture& log, LogLevel level, const std::string& text) {
    for (const auto& entry : log.Entries())
        if (entry.level == level && entry.text == text) return true;
    return false;
}

class ReferencePoolTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    ReferencePool& pools = *ReferencePool::Instance();
    engine::LogCapture log;
};

TEST_F(ReferencePoolTest, ReturnedObjectIsHandedOutAgainAndInUseOnesAreNot) {
    std::shared_ptr<Order> a = pools.Instantiate<Order>();
    std::shared_ptr<Order> b = pools.Instantiate<Order>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->active);

    a->id = 7;
    pools.Destory(a);
    EXPECT_FALSE(a->active);
    std::shared_ptr<Order> again = pools.Instantiate<Order>();
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->active);
    EXPECT_EQ(again->id, 7);
    EXPECT_NE(pools.Instantiate<Order>(), b);
    ASSERT_EQ(pools.GetPoolType<Order>().size(), 1u);
}

TEST_F(ReferencePoolTest, DestoryWithObjectAndNoPoolStartsOne) {
    auto stray = std::make_shared<Returned>();
    stray->active = true;
    pools.Destory(stray);
    EXPECT_FALSE(stray->active);
    EXPECT_EQ(pools.GetPoolType<Returned>().size(), 1u);
    EXPECT_EQ(pools.Instantiate<Returned>(), stray);
}

TEST_F(ReferencePoolTest, DestoryWithoutObjectAndWithoutPoolDoesNothing) {
    pools.Destory<NeverPooled>();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(pools.GetPoolType<NeverPooled>().empty());
}

TEST_F(ReferencePoolTest, DestoryWithoutObjectReleasesThePoolInYellow) {
    std::shared_ptr<Released> held = pools.Instantiate<Released>();
    pools.Destory(pools.Instantiate<Released>());
    pools.Destory<Released>();
    EXPECT_TRUE(Logged(log, LogLevel::Warning, "<color=#FFEB04>释放Released的所有引用</color>"));
    EXPECT_TRUE(pools.GetPoolType<Released>().empty());
    // Objects still held stay usable; the next use starts a new, empty pool.
    EXPECT_TRUE(held->active);
    std::shared_ptr<Released> fresh = pools.Instantiate<Released>();
    EXPECT_NE(fresh, held);
    EXPECT_EQ(pools.GetPoolType<Released>().size(), 1u);
}

TEST_F(ReferencePoolTest, PoolAtItsCapRefusesInYellow) {
    std::shared_ptr<Capped> first = pools.Instantiate<Capped>();
    ASSERT_EQ(pools.GetPoolType<Capped>().size(), 1u);
    RPool<Capped>& pool = *pools.GetPoolType<Capped>().front();
    EXPECT_EQ(pool.maxCount, 10000);
    pool.maxCount = 2;
    std::shared_ptr<Capped> second = pools.Instantiate<Capped>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pools.Instantiate<Capped>(), nullptr);
    EXPECT_TRUE(Logged(log, LogLevel::Warning, "<color=#FFEB04>对象已经new最大数量</color>"));
    pools.Destory(second);
    EXPECT_EQ(pools.Instantiate<Capped>(), second);
}

TEST_F(ReferencePoolTest, TwoTypesOfOneShortNameDoNotShareAPool) {
    std::shared_ptr<Order> mine = pools.Instantiate<Order>();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(pools.Instantiate<other::Order>(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    pools.Destory(std::make_shared<other::Order>());
    pools.Destory<other::Order>();
    EXPECT_EQ(pools.GetPoolType<Order>().size(), 1u);
}

TEST(RPoolTest, FreeLetsGoOfTheQueueAndStopsMaking) {
    RPool<Shipment> pool;
    pool.Init();
    std::shared_ptr<Shipment> a = pool.Instantiate();
    pool.Destroy(a);
    EXPECT_EQ(pool.rpool.Count(), 2u);
    const std::weak_ptr<Shipment> watch = a;
    a.reset();
    pool.Free();
    EXPECT_EQ(pool.rpool.Count(), 0u);
    EXPECT_EQ(pool.maxCount, 0);
    EXPECT_TRUE(watch.expired());
    engine::LogCapture log;
    EXPECT_EQ(pool.Instantiate(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
