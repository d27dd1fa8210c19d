/*
 * Checks an account balance that is loaded from the key-value store, changed by Earn and
 * SetCurrency, written back and announced to listeners. The account belongs to the current engine
 * world, so a test writes the store first and only then asks for Instance(). One test boots two
 * worlds on a single store to separate what is saved from what ends with a world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "economy/MoneyManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/World.h"

using MOLVE::Manager::MoneyManager;

// The account lives in the world: each test boots its own, on a store it prepares.
class MoneyManagerTest : public ::testing::Test {
protected:
    // Runs after world and store are initialised but before a test's first Instance() call, so the
    // account starts from 250.
    MoneyManagerTest() {
        store.DeleteAll();
        store.SetInt("Money", 250);
    }
    ~MoneyManagerTest() override { store.DeleteAll(); }

    engine::World world;
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
};

TEST_F(MoneyManagerTest, LoadsTheStoredBalance) {
    MoneyManager* money = MoneyManager::Instance();
    EXPECT_EQ(money->Currency(), 250);
}

// The leading 250 comes from registration. Then 250 + 0 = 250, 250 - 300 = -50 and -50 + 1000 =
// 950, so a balance may go below zero.
TEST_F(MoneyManagerTest, ListenersHearTheBalanceAtOnceThenEveryChangeInOrder) {
    MoneyManager* money = MoneyManager::Instance();
    std::vector<int> first, second;
    money->RegistOnCurrencyChangeAction([&](int v) {
        first.push_back(v);
        EXPECT_EQ(MoneyManager::Instance()->Currency(), v);  // listeners see the new balance
    });
    money->RegistOnCurrencyChangeAction([&](int v) { second.push_back(v); });
    EXPECT_EQ(first, (std::vector<int>{250}));

    money->Earn(0);  // still a change: listeners run
    money->Earn(-300);
    money->Earn(1000);
    EXPECT_EQ(first, (std::vector<int>{250, 250, -50, 950}));
    EXPECT_EQ(second, (std::vector<int>{250, 250, -50, 950}));
}

TEST_F(MoneyManagerTest, EveryChangeIsStored) {
    MoneyManager* money = MoneyManager::Instance();
    money->Earn(0);  // still a change: the store is written
    money->Earn(-300);
    EXPECT_EQ(money->Currency(), -50);
    EXPECT_EQ(store.GetInt("Money"), -50);
    money->Earn(1000);
    EXPECT_EQ(store.GetInt("Money"), 950);
}

// A new game reads the store afresh and has none of the last one's listeners.
TEST(MoneyManager, ANewWorldHasAFreshAccountWithoutTheOldListeners) {
    // The device's store outlives both games, as it does in the executable.
    engine::KeyValueStore store;
    engine::WorldConfig config;
    config.store = &store;
    // Declared outside the inner block because the callback captures it by reference and it is
    // read again after the first world is gone.
    int heardInFirst = 0;
    {
        engine::World first(config);
        MoneyManager::Instance()->RegistOnCurrencyChangeAction([&](int) { ++heardInFirst; });
        MoneyManager::Instance()->Earn(40);
        // One call at registration and one for Earn(40).
        ASSERT_EQ(heardInFirst, 2);
    }
    engine::World second(config);
    MoneyManager* money = MoneyManager::Instance();
    EXPECT_EQ(money->Currency(), 40);
    money->Earn(2);
    EXPECT_EQ(heardInFirst, 2);
    EXPECT_EQ(store.GetInt("Money"), 42);
    store.DeleteAll();
}

TEST(MoneyManager, TheBalanceStopsAtTheIntLimitsInsteadOfWrapping) {
    engine::World world;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t balance;
        std::int32_t earned;
        std::int32_t after;
    };
    // Sums past either limit are clamped, while kMax - 101 + 100 lands one short of it. Operands
    // of opposite sign cannot overflow: kMax + kMin is exactly -1. The last row needs integer
    // arithmetic, as a float near two billion moves in steps of 128.
    const Case cases[] = {
        {kMax - 10, 100, kMax},         {kMax, 1, kMax},         {kMax, kMax, kMax}, {kMax - 100, 100, kMax},
        {kMax - 101, 100, kMax - 1},    {kMin + 10, -100, kMin}, {kMin, kMin, kMin}, {kMax, kMin, -1},
        {2000000000, 1000, 2000001000},
    };
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
    MoneyManager* money = MoneyManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.earned));
        money->SetCurrency(c.balance);
        money->Earn(c.earned);
        EXPECT_EQ(money->Currency(), c.after);
        EXPECT_EQ(store.GetInt("Money"), c.after);
    }
    store.DeleteAll();
}
