#include <gtest/gtest.h>

#include <vector>

#include "economy/MoneyManager.h"
#include "platform/core/KeyValueStore.h"

using MOLVE::Manager::MoneyManager;

// The account is a process-wide singleton: its story is one test, in order.
TEST(MoneyManager, LoadsQuietlyNotifiesInOrderAndStoresEveryChange) {
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
    store.DeleteAll();
    store.SetInt("Money", 250);
    MoneyManager* money = MoneyManager::Instance();
    EXPECT_EQ(money->Currency(), 250);

    // Static: the listeners stay registered after the test, whatever runs next in this process.
    static std::vector<int> first, second;
    money->RegistOnCurrencyChangeAction([&](int v) {
        first.push_back(v);
        EXPECT_EQ(MoneyManager::Instance()->Currency(), v);  // listeners see the new balance
    });
    money->RegistOnCurrencyChangeAction([&](int v) { second.push_back(v); });
    EXPECT_EQ(first, (std::vector<int>{250}));

    money->Earn(0);  // still a change: listeners run and the store is written
    money->Earn(-300);
    EXPECT_EQ(money->Currency(), -50);
    EXPECT_EQ(store.GetInt("Money"), -50);
    money->Earn(1000);
    EXPECT_EQ(first, (std::vector<int>{250, 250, -50, 950}));
    EXPECT_EQ(second, (std::vector<int>{250, 250, -50, 950}));
    EXPECT_EQ(store.GetInt("Money"), 950);
    store.DeleteAll();
}
