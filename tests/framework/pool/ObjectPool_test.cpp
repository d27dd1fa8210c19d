#include "framework/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PoolTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using MOLVE::Manager::ObjectPool;
using MOLVE::Manager::Pool;
using MOLVE::Manager::Space;
using pooltest::OtherProbe;
using pooltest::PooledProbe;

const std::string kRed = "<color=#FF0000>";
const std::string kYellow = "<color=#FFEB04>";
const std::string kEnd = "</color>";

GameObject* ChildNamed(const GameObject& parent, const std::string& name) {
    for (const auto& child : parent.Children())
        if (child->IsAlive() && child->Name() == name) return child.get();
    return nullptr;
}

int ChildrenNamed(const GameObject& parent, const std::string& name) {
    int count = 0;
    for (const auto& child : parent.Children())
        if (child->IsAlive() && child->Name() == name) ++count;
    return count;
}

// Live objects of that name anywhere in the loaded scenes, active or not (templates excluded).
int LiveObjectsNamed(const std::string& name) {
    int count = 0;
    auto walk = [&](auto& self, const GameObject& object) -> void {
        if (!object.IsAlive()) return;
        if (object.Name() == name) ++count;
        for (const auto& child : object.Children()) self(self, *child);
    };
    for (const auto& scene : engine::World::Get().Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (const auto& root : scene->roots) walk(walk, *root);
    }
    return count;
}

bool Logged(const engine::LogCapture& log, LogLevel level, const std::string& text) {
    for (const auto& entry : log.Entries())
        if (entry.level == level && entry.text == text) return true;
    return false;
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_LT(engine::Quat::Angle(actual, expected), 0.01f);
}

class ObjectPoolTest : public ::testing::Test {
protected:
    ObjectPoolTest() {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        engine::Resources::ClearCache();
        engine::SceneManager::SetBuildList({});
        pooltest::Events().clear();
    }
    ~ObjectPoolTest() override {
        engine::Resources::ClearCache();
        engine::Paths::SetAssetsDirectory("");
    }

    GameObject* Template(const std::string& json) {
        return engine::Resources::TemplateFromJson(nlohmann::json::parse(json), "test template");
    }
    PooledProbe* ProbeTemplate(const std::string& name) {
        GameObject* t =
            Template(R"({"name": ")" + name + R"(", "components": [{"type": "pooltest::PooledProbe"}]})");
        return t->GetComponent<PooledProbe>();
    }
    GameObject& Root() { return *pools.Root(); }

    engine::World world;
    engine::LogCapture log;
    ObjectPool& pools = *ObjectPool::Instance();
};

TEST_F(ObjectPoolTest, FirstInstantiateMakesSurvivingRootPoolObjectAndInstanceNamedAfterKey) {
    GameObject* button = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(button, nullptr);

    GameObject& root = Root();
    EXPECT_EQ(root.Name(), "[ObjectPool]");
    EXPECT_EQ(root.GetScene().Name(), "DontDestroyOnLoad");
    EXPECT_EQ(root.transform().Parent(), nullptr);
    ASSERT_NE(ChildNamed(root, "UpgradeButton"), nullptr);
    EXPECT_EQ(button->Name(), "UpgradeButton");
    EXPECT_TRUE(button->ActiveSelf());
    // A new copy starts at the top level of the active scene, at the template's pose.
    EXPECT_EQ(button->transform().Parent(), nullptr);
    EXPECT_EQ(button->GetScene(), engine::SceneManager::GetActiveScene());
    ExpectNear(button->transform().Position(), Vector3(1, 2, 3));
    EXPECT_NE(button->transform().Find("Label"), nullptr);
}

TEST_F(ObjectPoolTest, ReturnedInstanceIsHandedOutAgainWithoutLoadingOrCopying) {
    GameObject* first = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(first, nullptr);
    first->transform().SetPosition(Vector3(5, 0, 0));
    pools.Destory(first);

    GameObject* poolObject = ChildNamed(Root(), "UpgradeButton");
    ASSERT_NE(poolObject, nullptr);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->transform().Parent(), &poolObject->transform());
    ExpectNear(first->transform().Position(), Vector3(5, 0, 0));

    // Nothing could load now, so the instance must come from the queue.
    engine::Paths::SetAssetsDirectory("/nonexistent");
    engine::Resources::ClearCache();
    GameObject* again = pools.Instantiate("UI/UpgradeButton");
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->ActiveSelf());
    EXPECT_EQ(again->transform().Parent(), &poolObject->transform());
    ExpectNear(again->transform().Position(), Vector3(5, 0, 0));
    EXPECT_EQ(LiveObjectsNamed("UpgradeButton"), 2);  // the pool object and the one instance
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(ObjectPoolTest, InstancesInUseAreNotHandedOutTwice) {
    GameObject* a = pools.Instantiate("UI/UpgradeButton");
    GameObject* b = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    pools.Destory(b);
    EXPECT_EQ(pools.Instantiate("UI/UpgradeButton"), b);
    GameObject* c = pools.Instantiate("UI/UpgradeButton");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST_F(ObjectPoolTest, TypedInstanceIsWokenAfterEnableAndRecycledBeforeDisable) {
    using Events = std::vector<std::string>;
    PooledProbe* probe = pools.Instantiate<PooledProbe>("Prefabs/Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(pooltest::Events(), (Events{"Awake", "OnEnable", "Wake"}));

    pooltest::Events().clear();
    pools.Destory(probe);
    EXPECT_EQ(pooltest::Events(), (Events{"Recycle", "OnDisable"}));

    pooltest::Events().clear();
    EXPECT_EQ(pools.Instantiate<PooledProbe>("Prefabs/Probe"), probe);
    EXPECT_EQ(pooltest::Events(), (Events{"OnEnable", "Wake"}));
    EXPECT_EQ(probe->gameObject().Name(), "Probe");
}

TEST_F(ObjectPoolTest, TypedTemplateInstanceComesBackToItsTemplatesPool) {
    PooledProbe* probeTemplate = ProbeTemplate("Passenger");
    PooledProbe* a = pools.Instantiate(*probeTemplate);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, probeTemplate);
    EXPECT_EQ(a->gameObject().Name(), "Passenger");
    pools.Destory(a);
    EXPECT_EQ(pools.Instantiate(*probeTemplate), a);
    int named = 0;
    for (auto* pool : pools.GetPoolType<PooledProbe>()) named += pool->name == "Passenger" ? 1 : 0;
    EXPECT_EQ(named, 1);
    for (auto* pool : pools.GetPoolType<OtherProbe>()) EXPECT_NE(pool->name, "Passenger");
}

struct KeyCase {
    const char* path;
    const char* key;
};

class ObjectPoolKeyTest : public ObjectPoolTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ObjectPoolKeyTest, PathIsKeyedByItsLastPart) {
    const KeyCase& c = GetParam();
    GameObject* made = pools.Instantiate(c.path);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), c.key);
    EXPECT_EQ(ChildrenNamed(Root(), c.key), 1);
    pools.Destory(made);
    EXPECT_EQ(made->transform().Parent(), &ChildNamed(Root(), c.key)->transform());
}

INSTANTIATE_TEST_SUITE_P(Keys, ObjectPoolKeyTest,
                         ::testing::Values(KeyCase{"UI/UpgradeButton", "UpgradeButton"},
                                           KeyCase{"Deep/Er/Tile", "Tile"},  // not the template's own name
                                           KeyCase{"Solo", "Solo"}));

TEST_F(ObjectPoolTest, PathAndTemplateWithTheSameLastNameShareOnePool) {
    GameObject* fromPath = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(fromPath, nullptr);
    pools.Destory(fromPath);
    GameObject* otherTemplate = Template(R"({"name": "UpgradeButton", "position": [9, 9, 9]})");
    EXPECT_EQ(pools.Instantiate(*otherTemplate), fromPath);
    EXPECT_EQ(ChildrenNamed(Root(), "UpgradeButton"), 1);
}

TEST_F(ObjectPoolTest, RenamedInstanceGoesToAPoolOfItsNewName) {
    GameObject* button = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(button, nullptr);
    pools.Destory(button);
    ASSERT_EQ(pools.Instantiate("UI/UpgradeButton"), button);
    button->SetName("Length");
    pools.Destory(button);

    GameObject* lengthPool = ChildNamed(Root(), "Length");
    ASSERT_NE(lengthPool, nullptr);
    EXPECT_EQ(button->transform().Parent(), &lengthPool->transform());
    GameObject* lengthTemplate = Template(R"({"name": "Length"})");
    EXPECT_EQ(pools.Instantiate(*lengthTemplate), button);
}

TEST_F(ObjectPoolTest, NewInstanceKeepsItsFirstEntryWhileInUse) {
    // Renamed and returned elsewhere, it is still reached through the entry it got when made.
    GameObject* button = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(button, nullptr);
    button->SetName("Width");
    pools.Destory(button);
    EXPECT_EQ(pools.Instantiate("UI/UpgradeButton"), button);
}

TEST_F(ObjectPoolTest, ObjectNeverPooledStartsAPoolOfItsName) {
    GameObject* stray = GameObject::Create("Stray");
    pools.Destory(stray);
    GameObject* strayPool = ChildNamed(Root(), "Stray");
    ASSERT_NE(strayPool, nullptr);
    EXPECT_EQ(stray->transform().Parent(), &strayPool->transform());
    GameObject* strayTemplate = Template(R"({"name": "Stray"})");
    EXPECT_EQ(pools.Instantiate(*strayTemplate), stray);
}

TEST_F(ObjectPoolTest, OneKeyNamesAnUntypedAndATypedPoolSideBySide) {
    GameObject* plain = pools.Instantiate("Prefabs/Probe");
    PooledProbe* typed = pools.Instantiate<PooledProbe>("Prefabs/Probe");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(plain, &typed->gameObject());
    EXPECT_EQ(ChildrenNamed(Root(), "Probe"), 2);

    pools.Destory(plain);
    pooltest::Events().clear();
    pools.Destory(typed);
    EXPECT_EQ(pooltest::Events().front(), "Recycle");
    EXPECT_NE(plain->transform().Parent(), typed->transform().Parent());
    EXPECT_EQ(pools.Instantiate("Prefabs/Probe"), plain);
    EXPECT_EQ(pools.Instantiate<PooledProbe>("Prefabs/Probe"), typed);
}

TEST_F(ObjectPoolTest, FullQueueWithoutFreeInstanceRefusesInRed) {
    GameObject* capTemplate = Template(R"({"name": "CapTile"})");
    std::vector<GameObject*> made;
    made.reserve(10000);
    for (int i = 0; i < 10000; ++i) made.push_back(pools.Instantiate(*capTemplate));
    ASSERT_NE(made.back(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    EXPECT_EQ(pools.Instantiate(*capTemplate), nullptr);
    EXPECT_TRUE(Logged(log, LogLevel::Error, kRed + "MOLVE::Manager::Pool超过最大个数" + kEnd));
    // A placing form has nothing to place and says so by its empty result.
    GameObject* parent = GameObject::Create("Parent");
    EXPECT_EQ(
        pools.Instantiate(*capTemplate, Vector3(1, 1, 1), Quaternion(), &parent->transform(), Space::Self),
        nullptr);
    EXPECT_EQ(parent->transform().ChildCount(), 0);
    EXPECT_EQ(LiveObjectsNamed("CapTile"), 10001);

    // A returned instance is still handed out, even past the cap.
    pools.Destory(made[42]);
    EXPECT_EQ(pools.Instantiate(*capTemplate), made[42]);
}

TEST_F(ObjectPoolTest, CapCountsQueueEntriesNotInstances) {
    PooledProbe* probeTemplate = ProbeTemplate("Capped");
    PooledProbe* a = pools.Instantiate(*probeTemplate);
    ASSERT_NE(a, nullptr);
    auto typed = pools.GetPoolType<PooledProbe>();
    Pool<PooledProbe>* pool = nullptr;
    for (auto* p : typed)
        if (p->name == "Capped") pool = p;
    ASSERT_NE(pool, nullptr);
    pool->maxCount = 3;

    // Returned twice: three entries of one instance.
    pools.Destory(a);
    pools.Destory(a);
    EXPECT_EQ(pool->pool.Count(), 3u);
    EXPECT_EQ(pools.Instantiate(*probeTemplate), a);
    EXPECT_EQ(pool->pool.Count(), 2u);
    PooledProbe* b = pools.Instantiate(*probeTemplate);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(pools.Instantiate(*probeTemplate), nullptr);
    EXPECT_TRUE(Logged(log, LogLevel::Error,
                       kRed + "MOLVE::Manager::Pool<pooltest::PooledProbe>超过最大个数" + kEnd));
}

TEST_F(ObjectPoolTest, AFullPoolSaysSoOncePerLevelNotOncePerRefusal) {
    PooledProbe* first = ProbeTemplate("FullA");
    PooledProbe* second = ProbeTemplate("FullB");
    const auto capPools = [&] {
        for (auto* p : pools.GetPoolType<PooledProbe>()) p->maxCount = 1;
    };
    ASSERT_NE(pools.Instantiate(*first), nullptr);
    ASSERT_NE(pools.Instantiate(*second), nullptr);
    capPools();
    const std::string line = kRed + "MOLVE::Manager::Pool<pooltest::PooledProbe>超过最大个数" + kEnd;
    const auto lines = [&] {
        std::size_t n = 0;
        for (const auto& e : log.Entries())
            if (e.level == LogLevel::Error && e.text == line) ++n;
        return n;
    };

    for (int i = 0; i < 1000; ++i) EXPECT_EQ(pools.Instantiate(*first), nullptr);
    EXPECT_EQ(lines(), 1u);
    EXPECT_EQ(pools.Instantiate(*second), nullptr);
    EXPECT_EQ(lines(), 2u) << "each pool speaks for itself";

    pools.RearmOverflowNotices();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pools.Instantiate(*first), nullptr);
    EXPECT_EQ(lines(), 3u);
}

struct MissingCase {
    const char* path;
    bool typed;
    const char* message;
};

class ObjectPoolMissingTest : public ObjectPoolTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ObjectPoolMissingTest, PathThatLoadsNothingIsReportedInYellow) {
    const MissingCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    const bool empty = c.typed ? pools.Instantiate<PooledProbe>(c.path, &parent->transform()) == nullptr
                               : pools.Instantiate(c.path, &parent->transform()) == nullptr;
    EXPECT_TRUE(empty);
    EXPECT_TRUE(Logged(log, LogLevel::Warning, kYellow + c.message + kEnd)) << c.message;
    EXPECT_EQ(parent->transform().ChildCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ObjectPoolMissingTest,
    ::testing::Values(MissingCase{"Prefabs/Missing", false, "Prefabs/Missing 下 Missing 错误！"},
                      MissingCase{"Prefabs/Missing", true, "Prefabs/Missing 下 PooledProbe 错误！"},
                      // A template without the component loads nothing for a typed pool.
                      MissingCase{"Prefabs/Plain", true, "Prefabs/Plain 下 PooledProbe 错误！"}));

TEST_F(ObjectPoolTest, FreeWithoutPoolIsReportedInRedAndChangesNothing) {
    GameObject* loose = GameObject::Create("NoSuchPool");
    pools.Free(loose);
    EXPECT_TRUE(Logged(log, LogLevel::Error, kRed + "NoSuchPool 池子不存在！" + kEnd));
    EXPECT_TRUE(loose->IsAlive());

    log.Clear();
    GameObject* holder =
        Template(R"({"name": "NoSuchTypedPool", "components": [{"type": "pooltest::PooledProbe"}]})");
    pools.Free(holder->GetComponent<PooledProbe>());
    EXPECT_TRUE(Logged(log, LogLevel::Error, kRed + "NoSuchTypedPool 池子不存在！" + kEnd));
}

TEST_F(ObjectPoolTest, FreeDestroysQueuedInstancesAndThePoolObjectButNotInstancesWithoutEntry) {
    using engine::Ref;
    GameObject* freeTemplate = Template(R"({"name": "Freed"})");
    // Objects that never came from the pool lose their only entry when taken out.
    GameObject* strayA = GameObject::Create("Freed");
    GameObject* strayB = GameObject::Create("Freed");
    pools.Destory(strayA);
    pools.Destory(strayB);
    GameObject* owner = GameObject::Create("Owner");
    ASSERT_EQ(pools.Instantiate(*freeTemplate, &owner->transform()), strayA);
    ASSERT_EQ(pools.Instantiate(*freeTemplate), strayB);  // still under the pool object
    const Ref<GameObject> placed = strayA;
    const Ref<GameObject> unplaced = strayB;
    const Ref<GameObject> madeInUse = pools.Instantiate(*freeTemplate);
    const Ref<GameObject> madeReturned = pools.Instantiate(*freeTemplate);
    ASSERT_TRUE(madeInUse);
    ASSERT_TRUE(madeReturned);
    pools.Destory(madeReturned.Get());
    const Ref<GameObject> poolObject = ChildNamed(Root(), "Freed");
    ASSERT_TRUE(poolObject);

    pools.Free(madeInUse.Get());
    EXPECT_FALSE(poolObject);
    EXPECT_FALSE(madeInUse);
    EXPECT_FALSE(madeReturned);
    ASSERT_TRUE(placed);
    ASSERT_TRUE(unplaced);
    EXPECT_EQ(placed->transform().Parent(), &owner->transform());
    EXPECT_EQ(unplaced->transform().Parent(), &Root().transform());
    world.Step();
    EXPECT_TRUE(placed);
    EXPECT_TRUE(unplaced);
    EXPECT_FALSE(madeInUse);

    // The key is gone: freeing again finds no pool, the next use makes a fresh one.
    pools.Free(placed.Get());
    EXPECT_TRUE(Logged(log, LogLevel::Error, kRed + "Freed 池子不存在！" + kEnd));
    EXPECT_TRUE(placed);
    GameObject* fresh = pools.Instantiate(*freeTemplate);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, placed.Get());
    EXPECT_NE(fresh, unplaced.Get());
    EXPECT_EQ(ChildrenNamed(Root(), "Freed"), 2);  // the new pool object and the rescued instance
}

TEST_F(ObjectPoolTest, TypedFreeLeavesTheUntypedPoolOfTheSameKey) {
    PooledProbe* probeTemplate = ProbeTemplate("Twin");
    GameObject* plain = pools.Instantiate(probeTemplate->gameObject());
    PooledProbe* typed = pools.Instantiate(*probeTemplate);
    pools.Destory(plain);
    pools.Free(typed);
    EXPECT_FALSE(typed->IsAlive());
    EXPECT_TRUE(plain->IsAlive());
    EXPECT_EQ(pools.Instantiate(probeTemplate->gameObject()), plain);
}

TEST_F(ObjectPoolTest, PoolRootAndWaitingInstancesSurviveASceneChange) {
    engine::SceneManager::SetBuildList({"Scenes/Level"});
    GameObject* waiting = pools.Instantiate("UI/UpgradeButton");
    GameObject* placed = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(placed, nullptr);
    GameObject* levelObject = GameObject::Create("LevelThing");
    placed->transform().SetParent(&levelObject->transform());
    pools.Destory(waiting);
    engine::Ref<GameObject> root = &Root();

    engine::SceneManager::LoadScene("Scenes/Level");
    world.StepFrames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_TRUE(root);
    EXPECT_TRUE(waiting->IsAlive());
    EXPECT_EQ(&Root(), root.Get());
    EXPECT_EQ(ChildrenNamed(Root(), "UpgradeButton"), 1);

    // The one that went with its level is dropped from the queue; the waiting one is reused.
    EXPECT_EQ(pools.Instantiate("UI/UpgradeButton"), waiting);
    GameObject* next = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, waiting);
    EXPECT_EQ(next->GetScene().Name(), "Level");
}

TEST_F(ObjectPoolTest, ExistingActiveRootObjectIsAdopted) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* existing = GameObject::Create("[ObjectPool]", &holder->transform());
    GameObject* made = pools.Instantiate("Solo");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&Root(), existing);
    EXPECT_NE(ChildNamed(*existing, "Solo"), nullptr);
}

TEST_F(ObjectPoolTest, InactiveObjectNamedLikeTheRootIsNotAdopted) {
    GameObject* inactive = GameObject::Create("[ObjectPool]");
    inactive->SetActive(false);
    EXPECT_NE(&Root(), inactive);
    EXPECT_EQ(Root().GetScene().Name(), "DontDestroyOnLoad");
}

TEST_F(ObjectPoolTest, DestroyedRootIsRemadeAndPoolsGetNewObjectsUnderIt) {
    GameObject* button = pools.Instantiate("UI/UpgradeButton");
    engine::Destroy(&Root());
    world.Step();

    GameObject* again = pools.Instantiate("UI/UpgradeButton");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, button);
    GameObject* poolObject = ChildNamed(Root(), "UpgradeButton");
    ASSERT_NE(poolObject, nullptr);
    pools.Destory(again);
    EXPECT_EQ(again->transform().Parent(), &poolObject->transform());
    EXPECT_EQ(again->GetScene().Name(), "DontDestroyOnLoad");
}

TEST_F(ObjectPoolTest, DestroyedInstancesAreDroppedFromTheQueue) {
    GameObject* dropTemplate = Template(R"({"name": "Dropped"})");
    GameObject* a = pools.Instantiate(*dropTemplate);
    pools.Destory(a);
    engine::Destroy(a);
    GameObject* b = pools.Instantiate(*dropTemplate);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(ObjectPoolTest, PlacementWithParentKeepsWorldPoseThenSetsPoseInTheGivenSpace) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    parent->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    const Quaternion turn = engine::Quat::Euler(0, 0, 30);

    GameObject* kept = pools.Instantiate("UI/UpgradeButton", &parent->transform());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->transform().Parent(), &parent->transform());
    ExpectNear(kept->transform().Position(), Vector3(1, 2, 3));

    GameObject* local =
        pools.Instantiate("UI/UpgradeButton", Vector3(0, 0, 2), turn, &parent->transform(), Space::Self);
    ASSERT_NE(local, nullptr);
    ExpectNear(local->transform().LocalPosition(), Vector3(0, 0, 2));
    ExpectSameRotation(local->transform().LocalRotation(), turn);
    ExpectNear(local->transform().Position(), Vector3(12, 0, 0));

    GameObject* world0 = pools.Instantiate("UI/UpgradeButton", Vector3(0, 0, 2), turn, &parent->transform());
    ASSERT_NE(world0, nullptr);
    EXPECT_EQ(world0->transform().Parent(), &parent->transform());
    ExpectNear(world0->transform().Position(), Vector3(0, 0, 2));
    ExpectSameRotation(world0->transform().Rotation(), turn);

    GameObject* loose = pools.Instantiate("UI/UpgradeButton", Vector3(4, 5, 6), turn);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->transform().Parent(), nullptr);
    ExpectNear(loose->transform().Position(), Vector3(4, 5, 6));
    ExpectSameRotation(loose->transform().Rotation(), turn);
}

TEST_F(ObjectPoolTest, AllZeroRotationPlacesWithoutRotation) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    PooledProbe* probe = pools.Instantiate<PooledProbe>(
        "Prefabs/Probe", Vector3(1, 0, 0), Quaternion(0, 0, 0, 0), &parent->transform(), Space::Self);
    ASSERT_NE(probe, nullptr);
    const Quaternion local = probe->transform().LocalRotation();
    EXPECT_FLOAT_EQ(local.w, 1.0f);
    EXPECT_FLOAT_EQ(local.x, 0.0f);
    EXPECT_FLOAT_EQ(local.y, 0.0f);
    EXPECT_FLOAT_EQ(local.z, 0.0f);
    GameObject* loose = pools.Instantiate("Solo", Vector3(0, 1, 0), Quaternion(0, 0, 0, 0));
    ASSERT_NE(loose, nullptr);
    ExpectSameRotation(loose->transform().Rotation(), engine::Quat::Identity());
}

TEST_F(ObjectPoolTest, KeyOfAnotherComponentTypeIsRefusedInRedAndNothingHappens) {
    PooledProbe* first = pools.Instantiate<PooledProbe>("Prefabs/Probe");
    ASSERT_NE(first, nullptr);
    const std::string mismatch = kRed + "Probe 池子不是 OtherProbe 的池子！" + kEnd;

    GameObject* otherTemplate =
        Template(R"({"name": "Probe", "components": [{"type": "pooltest::OtherProbe"}]})");
    OtherProbe* otherTemplateProbe = otherTemplate->GetComponent<OtherProbe>();
    GameObject* parent = GameObject::Create("Parent");
    EXPECT_EQ(pools.Instantiate(*otherTemplateProbe, &parent->transform()), nullptr);
    EXPECT_TRUE(Logged(log, LogLevel::Error, mismatch));
    EXPECT_EQ(parent->transform().ChildCount(), 0);

    log.Clear();
    GameObject* stranger = GameObject::Create("Probe");
    OtherProbe* strangerProbe = stranger->AddComponent<OtherProbe>();
    pools.Destory(strangerProbe);
    EXPECT_TRUE(Logged(log, LogLevel::Error, mismatch));
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_EQ(strangerProbe->recycles, 0);
    EXPECT_EQ(stranger->transform().Parent(), nullptr);

    log.Clear();
    pools.Free(strangerProbe);
    EXPECT_TRUE(Logged(log, LogLevel::Error, mismatch));
    // The pool of the first type is untouched.
    pools.Destory(first);
    EXPECT_EQ(pools.Instantiate<PooledProbe>("Prefabs/Probe"), first);
}

TEST_F(ObjectPoolTest, ReturningUnderAnInactiveParentRunsNoEnableHandlers) {
    PooledProbe* probe = pools.Instantiate<PooledProbe>("Prefabs/Probe");
    ASSERT_NE(probe, nullptr);
    GameObject* hidden = GameObject::Create("Hidden");
    probe->transform().SetParent(&hidden->transform());
    hidden->SetActive(false);
    pooltest::Events().clear();
    pools.Destory(probe);
    EXPECT_EQ(pooltest::Events(), std::vector<std::string>{"Recycle"});
    EXPECT_FALSE(probe->gameObject().ActiveSelf());
}

}  // namespace
