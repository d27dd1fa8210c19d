/*
 * Checks the Length, Width and Income upgrades: the price and value each level gives, what a
 * purchase changes, and how listeners are told. An upgrade takes its level from the key-value
 * store, so tests write the key before creating the object. A purchase then touches the store, the
 * money account, the haptics and, when a bus exists, an effect in the scene, and the fixture
 * supplies or observes each of these. The last two tests reach the same upgrades through
 * UpgradeManager, which owns one of each.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "economy/Income.h"
#include "economy/Length.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeManager.h"
#include "economy/Width.h"
#include "fx/FXManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "runner/PlayerController.h"

using MOLVE::Manager::Income;
using MOLVE::Manager::Length;
using MOLVE::Manager::MoneyManager;
using MOLVE::Manager::UpgradeBase;
using MOLVE::Manager::UpgradeManager;
using MOLVE::Manager::UpgradeType;
using MOLVE::Manager::Width;

namespace {

engine::KeyValueStore& Store() {
    return engine::KeyValueStore::Device();
}

// Any id other than "Length" or "Width" gives an Income, so a mistyped id does not fail here. The
// stored level has to be in place before the call.
std::unique_ptr<UpgradeBase> Make(const std::string& id) {
    if (id == "Length") return std::make_unique<Length>();
    if (id == "Width") return std::make_unique<Width>();
    return std::make_unique<Income>();
}

class UpgradesTest : public ::testing::Test {
protected:
    // The world member already exists here. Emptying the store means a test sees only the keys it
    // writes itself.
    void SetUp() override {
        Store().DeleteAll();
        engine::Haptics::SetCurrent(&haptics);
    }
    // The haptics object is a member of the fixture, so it is withdrawn as the current one before
    // it is destroyed.
    void TearDown() override {
        engine::Haptics::SetCurrent(nullptr);
        Store().DeleteAll();
    }
    // A bus somewhere on the road and an effect manager whose level-up effect is a plain object.
    engine::Vector3 PlaceBus() {
        engine::GameObject* fxRoot = engine::GameObject::Create("[FXManager]");
        FXManager* fx = fxRoot->AddComponent<FXManager>();
        // The name is all the template needs: Collect finds the spawned copies by "LevelUp".
        levelUpTemplate = engine::Resources::TemplateFromJson(nlohmann::json::parse(R"({"name": "LevelUp"})"),
                                                              "level-up effect");
        fx->LevelUpFX = levelUpTemplate;
        engine::GameObject* bus = engine::GameObject::Create("Bus");
        bus->AddComponent<Korvane::Runner::PlayerController>();
        // Away from the origin, so an effect left at a default position would not pass for one at
        // the bus. All three numbers are exact as floats, which allows comparing them with ==.
        const engine::Vector3 at{1.5f, 0.0f, 42.0f};
        bus->transform().SetPosition(at);
        return at;
    }
    // Active copies of the level-up effect, wherever the pool put them.
    std::vector<engine::Vector3> LevelUpEffects() const {
        // Scenes marked as templates are passed over, so that a template object is not counted as
        // a played effect.
        std::vector<engine::Vector3> found;
        for (auto& scene : engine::World::Get().Scenes()) {
            if (!scene->loaded || scene->templates) continue;
            for (const auto& root : scene->roots) Collect(*root, found);
        }
        return found;
    }
    // Walks the tree depth first and appends to found. An inactive object ends the descent, since
    // nothing below it can be active in the hierarchy either; idle pooled copies therefore do not
    // count.
    static void Collect(const engine::GameObject& go, std::vector<engine::Vector3>& found) {
        if (!go.ActiveInHierarchy()) return;
        // The pool's own holder of the effect shares its name; it sits right under the pool root.
        const engine::Transform* parent = go.transform().Parent();
        // A root object has no parent, so the null check must come before the name is read.
        const bool poolHolder = parent != nullptr && parent->gameObject().Name() == "[ObjectPool]";
        if (go.Name() == "LevelUp" && !poolHolder) found.push_back(go.transform().Position());
        for (const auto& child : go.Children()) Collect(*child, found);
    }

    // Declared first and so destroyed last, after the haptics object.
    engine::World world;
    engine::DesktopHaptics haptics;
    // Set by PlaceBus and null until then; the fixture never deletes it.
    engine::GameObject* levelUpTemplate = nullptr;
};

// Balance listeners cannot be removed and outlive a test, so one lasting listener watches
// whichever upgrade a test names.
UpgradeBase* s_Watched = nullptr;
// -1 means that no balance change has been seen since the last WatchBalanceFor call; it cannot be
// mistaken for a price, as these start at 100.
std::int32_t s_CostSeenByBalanceListener = -1;
// The static initialiser registers the listener on the first call and is skipped on later ones.
// Registering calls the listener at once, but s_Watched is still null then, so nothing is
// recorded. Pass nullptr before the watched upgrade is destroyed, because the listener
// dereferences the pointer on each balance change.
void WatchBalanceFor(UpgradeBase* upgrade) {
    static const bool registered = [] {
        MoneyManager::Instance()->RegistOnCurrencyChangeAction([](std::int32_t) {
            if (s_Watched != nullptr) s_CostSeenByBalanceListener = s_Watched->cost();
        });
        return true;
    }();
    (void)registered;
    s_Watched = upgrade;
    s_CostSeenByBalanceListener = -1;
}

// What one stored level should give. Length and Width share sizeValue, Income has its own, and
// cost and capped hold for all three.
struct FormulaRow {
    std::int32_t level;
    std::int32_t cost;
    float sizeValue;
    float incomeValue;
    bool capped;
};

}  // namespace

// The price is 100 + 23 x level, the size value 0.01 x level and the income value 1 + 0.1 x level.
// Level 10 thus gives 330, 0.10 and 2.0.
TEST_F(UpgradesTest, ValuesAndPricesFollowTheStoredLevel) {
    const FormulaRow rows[] = {
        {0, 100, 0.00f, 1.0f, false},  {1, 123, 0.01f, 1.1f, false},
        {10, 330, 0.10f, 2.0f, false}, {38, 974, 0.38f, 4.8f, false},
        {39, 997, 0.39f, 4.9f, true},  {45, 1135, 0.45f, 5.5f, true},  // above the cap: kept as stored
    };
    for (const FormulaRow& row : rows) {
        for (const std::string id : {"Length", "Width", "Income"}) {
            SCOPED_TRACE(id + " at level " + std::to_string(row.level));
            Store().SetInt(id, row.level);
            const std::unique_ptr<UpgradeBase> upgrade = Make(id);
            EXPECT_EQ(upgrade->ID(), id);
            EXPECT_EQ(upgrade->level(), row.level);
            EXPECT_EQ(upgrade->cost(), row.cost);
            EXPECT_FLOAT_EQ(upgrade->value(), id == "Income" ? row.incomeValue : row.sizeValue);
            EXPECT_EQ(upgrade->maxLevel(), 39);
            // Level 38 can still be raised and 39 cannot. Level 45 counts as capped too, so the
            // check is not for equality with 39.
            EXPECT_EQ(upgrade->ReachMaxLevel(), row.capped);
        }
    }
}

// A negative level reads as 0 and costs 100. For 100000000 the formula gives 2300000100, which is
// above the int limit of 2147483647, so the price stays at that limit.
TEST_F(UpgradesTest, ADamagedStoredLevelNeitherCreditsNorOverflowsAndIsNotRewritten) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Row {
        std::int32_t stored;
        std::int32_t level;
        std::int32_t cost;
    };
    const Row rows[] = {
        {-1, 0, 100},
        {std::numeric_limits<std::int32_t>::min(), 0, 100},
        {0, 0, 100},
        {7, 7, 261},
        // Far past the cap: capped, and the price stops at the int limit instead of wrapping.
        {100000000, 100000000, kMax},
        {kMax, kMax, kMax},
    };
    for (const Row& row : rows) {
        for (const std::string id : {"Length", "Width", "Income"}) {
            SCOPED_TRACE(id + " stored as " + std::to_string(row.stored));
            Store().SetInt(id, row.stored);
            const std::unique_ptr<UpgradeBase> upgrade = Make(id);
            EXPECT_EQ(upgrade->level(), row.level);
            EXPECT_EQ(upgrade->cost(), row.cost);
            // Only a lower bound is checked, because the point is that a damaged level never
            // yields a value below that of level 0.
            EXPECT_GE(upgrade->value(), id == "Income" ? 1.0f : 0.0f);
            // Reading corrects the level in memory only; the store keeps the damaged number until
            // a purchase writes a new one.
            EXPECT_EQ(Store().GetInt(id), row.stored);
        }
    }
}

// The stored -5 counts as level 0, so the purchase costs 100 and leaves 900. The next level is
// counted from 0, which stores 1 and not -4.
TEST_F(UpgradesTest, APurchaseAfterANegativeStoredLevelChargesTheFirstPrice) {
    Store().SetInt("Income", -5);
    Income income;
    MoneyManager* money = MoneyManager::Instance();
    money->SetCurrency(1000);
    income.Upgrade();
    EXPECT_EQ(money->Currency(), 900);
    EXPECT_EQ(income.level(), 1);
    EXPECT_EQ(Store().GetInt("Income"), 1);
    EXPECT_FLOAT_EQ(income.value(), 1.1f);
}

// SetUp has emptied the store and nothing is written here, so each upgrade falls back to level 0.
TEST_F(UpgradesTest, AMissingKeyReadsAsLevelZero) {
    for (const std::string id : {"Length", "Width", "Income"}) {
        const std::unique_ptr<UpgradeBase> upgrade = Make(id);
        EXPECT_EQ(upgrade->level(), 0) << id;
        EXPECT_EQ(upgrade->cost(), 100) << id;
        EXPECT_FLOAT_EQ(upgrade->value(), id == "Income" ? 1.0f : 0.0f) << id;
    }
}

TEST_F(UpgradesTest, APurchaseChargesTheOldPriceStoresTheLevelAndPlaysTheEffectAtTheBus) {
    const engine::Vector3 busAt = PlaceBus();
    MoneyManager* money = MoneyManager::Instance();
    // The first purchase, one in the middle and the last one allowed. At level 38 the price is
    // 974, which leaves 4026, and the next price shown is 997.
    for (const std::int32_t level : {0, 10, 38}) {
        SCOPED_TRACE(level);
        Store().SetInt("Width", level);
        Width width;
        money->SetCurrency(5000);
        // The balance listeners run inside the debit and already see the new price.
        WatchBalanceFor(&width);
        // Drops what earlier rounds played, so the log holds this purchase alone.
        haptics.ClearLog();
        // Effects of earlier rounds may still be active, so the test looks for growth by one and
        // not for a total.
        const std::size_t effectsBefore = LevelUpEffects().size();

        width.Upgrade();

        EXPECT_EQ(money->Currency(), 5000 - (100 + 23 * level));
        EXPECT_EQ(width.level(), level + 1);
        // The default of -1 makes a missing key differ from any level a purchase could store.
        EXPECT_EQ(Store().GetInt("Width", -1), level + 1);
        EXPECT_EQ(width.cost(), 100 + 23 * (level + 1));
        EXPECT_FLOAT_EQ(width.value(), 0.01f * static_cast<float>(level + 1));
        // The level goes up before the money is taken. From level 0 the charge is 100, yet the
        // listener already reads 123.
        EXPECT_EQ(s_CostSeenByBalanceListener, width.cost());
        // width is destroyed at the end of this round, so the listener must let go of it first.
        WatchBalanceFor(nullptr);
        EXPECT_EQ(haptics.Played(), (std::vector<engine::HapticTypes>{engine::HapticTypes::Selection}));
        const std::vector<engine::Vector3> effects = LevelUpEffects();
        ASSERT_EQ(effects.size(), effectsBefore + 1);
        bool atBus = false;
        // The order in which the effects are collected says nothing about their age, so all of
        // them are searched.
        for (const engine::Vector3& p : effects)
            atBus = atBus || (p.x == busAt.x && p.y == busAt.y && p.z == busAt.z);
        EXPECT_TRUE(atBus);
    }
}

TEST_F(UpgradesTest, AtTheCapAPurchaseDoesNothingAtAll) {
    // With a bus and an effect manager present, the missing effect below can only be due to the
    // cap.
    PlaceBus();
    Store().SetInt("Length", 39);
    Length length;
    int calls = 0;
    length.RegistOnUpgradeCallback([&](UpgradeBase&) { ++calls; });
    Store().DeleteKey("Length");  // so any write would show
    MoneyManager* money = MoneyManager::Instance();
    money->SetCurrency(5000);
    haptics.ClearLog();

    length.Upgrade();

    EXPECT_EQ(money->Currency(), 5000);
    EXPECT_FALSE(Store().HasKey("Length"));
    EXPECT_EQ(length.level(), 39);
    EXPECT_EQ(length.cost(), 997);
    EXPECT_EQ(calls, 1);  // only the call at registration
    EXPECT_TRUE(haptics.Played().empty());
    EXPECT_TRUE(LevelUpEffects().empty());
}

TEST_F(UpgradesTest, WithoutABusAPurchaseStillCompletesAndOnlyTheEffectIsSkipped) {
    // The premise of the test: no bus has been created in this world.
    ASSERT_EQ(Korvane::Runner::PlayerController::Instance(), nullptr);
    MoneyManager* money = MoneyManager::Instance();
    money->SetCurrency(500);
    Income income;
    income.Upgrade();
    EXPECT_EQ(money->Currency(), 400);
    EXPECT_EQ(Store().GetInt("Income", -1), 1);
    EXPECT_FLOAT_EQ(income.value(), 1.1f);
    EXPECT_EQ(haptics.Played(), (std::vector<engine::HapticTypes>{engine::HapticTypes::Selection}));
}

TEST_F(UpgradesTest, PurchasesSurviveARestartOfTheGame) {
    // The directory name depends only on the run's random seed, so it may exist already; the store
    // is emptied after opening for that reason.
    const std::string dir = ::testing::TempDir() + "crowdbus-upgrades-" +
                            std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    engine::Paths::EnsureDirectory(dir);
    const std::string file = dir + "/prefs.json";
    Store().Open(file);
    Store().DeleteAll();
    MoneyManager::Instance()->SetCurrency(10000);
    {
        Length length;
        Income income;
        // Costs 100, 123 and 146, well within the 10000 set above.
        for (int i = 0; i < 3; ++i) length.Upgrade();
        income.Upgrade();
        EXPECT_EQ(Store().GetInt("Length", -1), 3);
    }
    // Saving, closing and opening again stands in for a restart. The upgrades of the inner block
    // are gone by now, so the levels read below can only come from the store.
    Store().Save();
    Store().Close();
    Store().Open(file);
    const Length length;
    const Width width;
    const Income income;
    EXPECT_EQ(length.level(), 3);
    // 100 + 23 x 3. Width was never bought and stays at level 0.
    EXPECT_EQ(length.cost(), 169);
    EXPECT_FLOAT_EQ(length.value(), 0.03f);
    EXPECT_EQ(width.level(), 0);
    EXPECT_EQ(income.level(), 1);
    EXPECT_EQ(income.cost(), 123);
    Store().DeleteAll();
    Store().Close();
}

TEST_F(UpgradesTest, ListenersAreCalledAtOnceAndPerPurchaseUntilRemoved) {
    MoneyManager::Instance()->SetCurrency(10000);
    Length length;
    std::vector<float> firstSeen, secondSeen;
    length.RegistOnUpgradeCallback([&](UpgradeBase& u) { firstSeen.push_back(u.value()); });
    EXPECT_EQ(firstSeen, (std::vector<float>{0.0f}));
    length.RegistOnUpgradeCallback([&](UpgradeBase& u) { secondSeen.push_back(u.value()); });
    length.Upgrade();
    length.Upgrade();
    // The first entry comes from registration and the others from the two purchases. Exact
    // comparison works because 0.02f is exactly twice 0.01f.
    EXPECT_EQ(firstSeen, (std::vector<float>{0.0f, 0.01f, 0.02f}));
    EXPECT_EQ(secondSeen, (std::vector<float>{0.0f, 0.01f, 0.02f}));

    // A fresh callback, matching neither registered one, still detaches them all.
    length.RemoveOnUpgradeCallback([](UpgradeBase&) {});
    EXPECT_FALSE(length.HasUpgradeCallbacks());
    // The purchase itself needs no listener; the two lists simply stop growing at three entries.
    length.Upgrade();
    EXPECT_EQ(firstSeen.size(), 3u);
    EXPECT_EQ(secondSeen.size(), 3u);
    length.RegistOnUpgradeCallback(nullptr);  // nothing to call, nothing kept
    EXPECT_FALSE(length.HasUpgradeCallbacks());
}

// The manager lives in the test's world, made on the store each test prepares.
TEST_F(UpgradesTest, TheManagerMakesTheThreeUpgradesInOrderFromTheStore) {
    // The assets path and the stored levels are set before the first Instance() call makes the
    // manager.
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    Store().SetInt("Width", 10);
    Store().SetInt("Income", 38);
    UpgradeManager* manager = UpgradeManager::Instance();
    ASSERT_EQ(manager->upgradeMap().size(), 3u);
    const UpgradeType order[] = {UpgradeType::Length, UpgradeType::Width, UpgradeType::Income};
    const char* ids[] = {"Length", "Width", "Income"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->upgradeMap()[i].first, order[i]);
        EXPECT_EQ(manager->upgradeMap()[i].second->ID(), ids[i]);
        // Get returns a pointer to the object the map owns, not to a copy.
        EXPECT_EQ(manager->Get(order[i]), manager->upgradeMap()[i].second.get());
    }
    EXPECT_EQ(manager->Get(UpgradeType::None), nullptr);
    // Length has no stored key and so gives 0. Width at level 10 gives 0.1, and Income at level 38
    // gives 1 + 3.8 = 4.8.
    EXPECT_FLOAT_EQ(manager->GetUpgradeValue(UpgradeType::Length), 0.0f);
    EXPECT_FLOAT_EQ(manager->GetUpgradeValue(UpgradeType::Width), 0.1f);
    EXPECT_FLOAT_EQ(manager->GetUpgradeValue(UpgradeType::Income), 4.8f);
}

TEST_F(UpgradesTest, TheManagerRelaysListenersPerType) {
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    Store().SetInt("Width", 10);
    Store().SetInt("Income", 38);
    UpgradeManager* manager = UpgradeManager::Instance();
    int widthCalls = 0, lengthCalls = 0;
    manager->RegistUpgradeCallback(UpgradeType::Width, [&](UpgradeBase& u) {
        EXPECT_EQ(u.ID(), "Width");
        ++widthCalls;
    });
    manager->RegistUpgradeCallback(UpgradeType::Length, [&](UpgradeBase&) { ++lengthCalls; });
    EXPECT_EQ(widthCalls, 1);
    EXPECT_EQ(lengthCalls, 1);
    // The lambda matches nothing registered; removal clears every callback of the given type and
    // leaves the other types alone.
    manager->RemoveUpgradeCallback(UpgradeType::Width, [](UpgradeBase&) {});
    EXPECT_FALSE(manager->Get(UpgradeType::Width)->HasUpgradeCallbacks());
    EXPECT_TRUE(manager->Get(UpgradeType::Length)->HasUpgradeCallbacks());
    MoneyManager::Instance()->SetCurrency(10000);
    manager->Get(UpgradeType::Width)->Upgrade();
    manager->Get(UpgradeType::Length)->Upgrade();
    // Width keeps only its call from registration, while Length has that one plus its purchase.
    // Width still rose from level 10 to 11, hence 0.11 below.
    EXPECT_EQ(widthCalls, 1);
    EXPECT_EQ(lengthCalls, 2);
    EXPECT_FLOAT_EQ(manager->GetUpgradeValue(UpgradeType::Width), 0.11f);
    // The manager lives in the fixture's world and outlasts this function, so the callback holding
    // a reference to lengthCalls is dropped before that local goes away.
    manager->RemoveUpgradeCallback(UpgradeType::Length, [](UpgradeBase&) {});
}
