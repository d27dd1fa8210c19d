#include "framework/singleton/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"

namespace {

using MOLVE::Manager::kHasNoPublicDefaultConstructor;
using MOLVE::Manager::Singleton;

// Every test makes its own world, so a closed Singleton type starts afresh in each; the counters
// below are per process, so each test still has its own types.

class CountedManager : public Singleton<CountedManager> {
public:
    static inline int constructed = 0;
    int value = 7;

private:
    friend class Singleton<CountedManager>;
    CountedManager() { ++constructed; }
};

TEST(Singleton, InstanceIsMadeOnceAndKept) {
    engine::World world;
    EXPECT_EQ(CountedManager::constructed, 0);
    CountedManager* first = CountedManager::Instance();
    CountedManager* second = CountedManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(CountedManager::constructed, 1);
    EXPECT_EQ(first->value, 7);
}

// A protected constructor lets a generic manager sit between Singleton and the final class.
template <typename T>
class GenericManager : public Singleton<T> {
public:
    int base = 3;

protected:
    GenericManager() = default;
};

class FinalManager : public GenericManager<FinalManager> {
private:
    friend class Singleton<FinalManager>;
    FinalManager() { base = 4; }
};

TEST(Singleton, ProtectedConstructorOfAnIntermediateBaseWorks) {
    engine::World world;
    EXPECT_EQ(FinalManager::Instance()->base, 4);
    EXPECT_EQ(FinalManager::Instance(), FinalManager::Instance());
}

class PublicManager : public Singleton<PublicManager> {
public:
    PublicManager() = default;
};

class ArgumentManager : public Singleton<ArgumentManager> {
    friend class Singleton<ArgumentManager>;
    explicit ArgumentManager(int) {}
};

// Instance() does not compile for a type with a public parameterless constructor (the compiler names
// the type beside "No NonPublic constructor without 0 parameter"); the trait is that check.
static_assert(!kHasNoPublicDefaultConstructor<PublicManager>);
static_assert(kHasNoPublicDefaultConstructor<CountedManager>);
static_assert(kHasNoPublicDefaultConstructor<FinalManager>);
static_assert(kHasNoPublicDefaultConstructor<ArgumentManager>);

class FlakyManager : public Singleton<FlakyManager> {
public:
    static inline int attempts = 0;

private:
    friend class Singleton<FlakyManager>;
    FlakyManager() {
        if (++attempts == 1) throw std::runtime_error("not yet");
    }
};

TEST(Singleton, ConstructorErrorReachesCallerAndLaterCallTriesAgain) {
    engine::World world;
    EXPECT_THROW(FlakyManager::Instance(), std::runtime_error);
    FlakyManager* made = FlakyManager::Instance();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(FlakyManager::attempts, 2);
    EXPECT_EQ(FlakyManager::Instance(), made);
    EXPECT_EQ(FlakyManager::attempts, 2);
}

class SelfReadingManager : public Singleton<SelfReadingManager> {
public:
    static inline bool readSelf = true;

private:
    friend class Singleton<SelfReadingManager>;
    SelfReadingManager() {
        if (readSelf) Instance();
    }
};

TEST(Singleton, ConstructorReadingItsOwnInstanceFailsInsteadOfHanging) {
    engine::World world;
    try {
        SelfReadingManager::Instance();
        FAIL() << "expected an error";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_NE(std::string(e.what()).find("SelfReadingManager"), std::string::npos) << e.what();
    }
    SelfReadingManager::readSelf = false;
    EXPECT_NE(SelfReadingManager::Instance(), nullptr);
}

class SlowManager : public Singleton<SlowManager> {
public:
    static inline std::atomic<int> constructed{0};

private:
    friend class Singleton<SlowManager>;
    SlowManager() {
        ++constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(Singleton, ThreadsRacingForTheFirstInstanceShareOne) {
    engine::World world;
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<SlowManager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = SlowManager::Instance();
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(SlowManager::constructed.load(), 1);
    for (SlowManager* s : seen) EXPECT_EQ(s, seen.front());
}

// Managers record their teardown here; the strings name the manager and what it could still reach.
std::vector<std::string>& Teardown() {
    static std::vector<std::string> lines;
    return lines;
}

class LedgerManager : public Singleton<LedgerManager> {
public:
    static inline int constructed = 0;
    ~LedgerManager() { Teardown().push_back("ledger"); }

private:
    friend class Singleton<LedgerManager>;
    LedgerManager() { ++constructed; }
};

// Its constructor reaches the ledger, so the ledger is made first and must outlive it.
class ShopManager : public Singleton<ShopManager> {
public:
    // NOLINTNEXTLINE(bugprone-exception-escape): a throw here is the failure this test looks for
    ~ShopManager() {
        Teardown().push_back(std::string("shop, ledger ") + (engine::World::Exists() ? "reachable" : "gone"));
        LedgerManager::Instance();  // still the world's own, not a new one
    }

private:
    friend class Singleton<ShopManager>;
    ShopManager() { LedgerManager::Instance(); }
};

TEST(SingletonWorlds, AManagerDiesWithItsWorldAndTheNextWorldMakesAFreshOne) {
    Teardown().clear();
    const int before = LedgerManager::constructed;
    {
        engine::World first;
        LedgerManager* ledger = LedgerManager::Instance();
        EXPECT_EQ(LedgerManager::Instance(), ledger);
        EXPECT_EQ(LedgerManager::constructed, before + 1);
    }
    EXPECT_EQ(Teardown(), (std::vector<std::string>{"ledger"}));
    EXPECT_THROW(LedgerManager::Instance(), engine::InvalidOperation);  // no world, no managers
    engine::World second;
    EXPECT_NE(LedgerManager::Instance(), nullptr);
    EXPECT_EQ(LedgerManager::constructed, before + 2);
}

TEST(SingletonWorlds, ManagersGoNewestFirstSoOneOutlivesThoseItsConstructorReached) {
    Teardown().clear();
    const int before = LedgerManager::constructed;
    {
        engine::World world;
        ShopManager::Instance();
        EXPECT_EQ(LedgerManager::constructed, before + 1);
    }
    EXPECT_EQ(Teardown(), (std::vector<std::string>{"shop, ledger reachable", "ledger"}));
    EXPECT_EQ(LedgerManager::constructed, before + 1);  // the shop's teardown made no second ledger
}

}  // namespace
