#include <gtest/gtest.h>

#include <string>

#include "Registrants.h"
#include "framework/coroutine/CoroutineManager.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace update_test {
namespace {

using MOLVE::Coroutine::CoroutineManager;

// Marks each step of the framework scheduler in the trace, for a few steps, then ends (the
// scheduler outlives this test's world).
MOLVE::Coroutine::Routine MarkSteps(std::string* trace, int steps) {
    for (int i = 0; i < steps; ++i) {
        *trace += "r";
        co_yield nullptr;
    }
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() { engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR); }

    engine::World world;
    std::string trace;
};

TEST_F(FrameTest, EnginePhasesReachTheirRegistrationsAfterTheSchedulerStep) {
    UpdateManager* manager = UpdateManager::Instance();
    Probe fixed("F", trace);
    Probe update("U", trace);
    Probe late("L", trace);
    manager->Regist(&late, UpdateMode::Late);
    manager->Regist(&update, UpdateMode::Update);
    manager->Regist(&fixed, UpdateMode::FixedStep);
    CoroutineManager::Instance()->Start(MarkSteps(&trace, 2));

    world.Step(0.05f);  // two fixed steps of 0.02 s
    EXPECT_EQ(trace, "FFrUL");
    trace.clear();
    world.Step(0.005f);  // about 0.015 s pending: none
    EXPECT_EQ(trace, "rUL");
    trace.clear();
    world.Step(0.01f);  // about 0.025 s pending: one
    EXPECT_EQ(trace, "FUL");
}

TEST_F(FrameTest, SchedulerStepsEveryFrameWithNothingRegistered) {
    UpdateManager* manager = UpdateManager::Instance();
    CoroutineManager::Instance()->Start(MarkSteps(&trace, 3));
    world.StepFrames(4);
    EXPECT_EQ(trace, "rrr");
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 0u);
}

TEST_F(FrameTest, InstanceCreatesBracketNamedDispatcherThatSurvivesSceneChange) {
    EXPECT_EQ(CountRoots("[UpdateManager]"), 0);
    UpdateManager* manager = UpdateManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().Name(), "[UpdateManager]");
    EXPECT_EQ(manager->gameObject().GetScene().Name(), "DontDestroyOnLoad");
    Probe a("A", trace);
    manager->Regist(&a);

    engine::SceneManager::LoadScene("Scenes/Empty");
    world.StepFrames(2);
    const engine::Ref<UpdateManager> kept(manager);
    EXPECT_EQ(kept.Get(), manager);
    EXPECT_EQ(UpdateManager::Instance(), manager);
    EXPECT_EQ(CountRoots("[UpdateManager]"), 1);
    const int before = a.calls;
    world.Step();
    EXPECT_EQ(a.calls, before + 1);
}

TEST_F(FrameTest, DuplicateDispatcherDestroysItsOwnObjectAndTheFirstKeepsWorking) {
    UpdateManager* manager = UpdateManager::Instance();
    Probe a("A", trace);
    manager->Regist(&a);
    engine::GameObject* copy = engine::GameObject::Create("Second dispatcher");
    copy->AddComponent<UpdateManager>();
    EXPECT_FALSE(copy->IsAlive());
    world.StepFrames(2);
    EXPECT_EQ(UpdateManager::Instance(), manager);
    EXPECT_EQ(trace, "AA");
    EXPECT_TRUE(MOLVE::Manager::MonoSingleton<UpdateManager>::IsApplicationOut());
}

// ---- registrants whose objects go away ----

TEST_F(FrameTest, DestroyedRegistrantIsNeverCalledAndIsDropped) {
    UpdateManager* manager = UpdateManager::Instance();
    Ticker* ticker = AddOn<Ticker>("Ticker");
    manager->Regist(ticker);
    world.Step();
    ASSERT_EQ(ticker->calls, 1);
    engine::Destroy(&ticker->gameObject());
    manager->Update(UpdateMode::Update);  // still in memory until the frame ends
    EXPECT_EQ(ticker->calls, 1);
    world.StepFrames(3);
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 0u);
}

TEST_F(FrameTest, RegistrantDestroyedEarlierInThePassIsSkippedWithoutSkippingTheNext) {
    UpdateManager* manager = UpdateManager::Instance();
    Probe a("A", trace);
    Ticker* b = AddOn<Ticker>("B");
    b->label = "B";
    b->trace = &trace;
    Probe c("C", trace);
    a.action = [&] {
        if (b != nullptr) engine::Destroy(&b->gameObject());
        b = nullptr;
    };
    manager->Regist(&a);
    manager->Regist(b);
    manager->Regist(&c);
    manager->Update(UpdateMode::Update);
    EXPECT_EQ(trace, "AC");
    world.Step();
    EXPECT_EQ(trace, "ACAC");
}

TEST_F(FrameTest, RegistrantFreeingItselfDuringItsCallIsSafe) {
    UpdateManager* manager = UpdateManager::Instance();
    Vanisher* vanisher = AddOn<Vanisher>("Vanisher");
    vanisher->trace = &trace;
    Probe after("A", trace);
    manager->Regist(vanisher);
    manager->Regist(&after);
    world.StepFrames(3);
    EXPECT_EQ(trace, "VAAA");
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 1u);
}

// A duplicate dispatcher marks the application as out, so registrants' removals are skipped from
// then on; the dispatcher must still never call the ones that were destroyed.
TEST_F(FrameTest, RegistrantsDestroyedAfterApplicationOutAreNeverCalled) {
    UpdateManager* manager = UpdateManager::Instance();
    auto* gone = AddOn<ConventionalTicker>("Gone");
    gone->label = "G";
    gone->trace = &trace;
    auto* kept = AddOn<ConventionalTicker>("Kept");
    kept->label = "K";
    kept->trace = &trace;
    engine::GameObject::Create("Copy")->AddComponent<UpdateManager>();
    world.Step();
    ASSERT_TRUE(MOLVE::Manager::MonoSingleton<UpdateManager>::IsApplicationOut());
    EXPECT_EQ(trace, "GK");

    engine::DestroyImmediate(&gone->gameObject());  // freed now; its removal was skipped
    EXPECT_TRUE(Holds(*manager, kept));
    world.StepFrames(2);
    EXPECT_EQ(trace, "GKKK");
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 1u);
}

// With the clock stopped no fixed step runs, so nothing drops dead fixed-step entries in passes;
// registering must not let them pile up.
TEST_F(FrameTest, DeadEntriesDoNotPileUpWhilePassesDoNotRun) {
    UpdateManager* manager = UpdateManager::Instance();
    engine::Time::SetTimeScale(0.0f);
    for (int i = 0; i < 50; ++i) {
        Ticker* ticker = AddOn<Ticker>("Short-lived");
        manager->Regist(ticker, UpdateMode::FixedStep);
        manager->Regist(ticker, 0.5f, UpdateMode::FixedStep);
        engine::Destroy(&ticker->gameObject());
        world.Step();
    }
    EXPECT_LE(Held(*manager, UpdateMode::FixedStep), 1u);
}

}  // namespace
}  // namespace update_test
