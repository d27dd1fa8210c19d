/*
 * Checks what happens when OnDestroy or Awake handlers create, destroy or deactivate objects while
 * the engine is busy with a teardown, a scene unload, an activation or the end of the world. Each
 * test puts the re-entrant action into a Hook callback, sets it off from outside and then looks at
 * the events logged by Recorder components, either as an exact sequence or as a count. Destroy and
 * UnloadSceneAsync need a Step before their effects show, while DestroyImmediate and SetActive act
 * within the call. The shutdown tests build their own world, because its destructor is what sets
 * the handlers off.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/SceneManager.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::SceneManager;
using ::testing::ElementsAre;

// Handlers that create and destroy while the engine is itself destroying or unloading.
class Reentrancy : public CoreTest {};

TEST_F(Reentrancy, AnObjectMadeInOnDestroyLivesOn) {
    GameObject* dying = GameObject::Create("Dying");
    auto* hook = dying->AddComponent<Hook>();
    hook->onDestroy = [](Hook&) { GameObject::Create("Debris")->AddComponent<Recorder>(); };
    engine::Destroy(dying);
    world.Step();
    // The exact list also proves the timing: the handler ran after this frame's updates, so Debris
    // woke at once but has no Start or Update yet. Those come with the next step.
    EXPECT_THAT(Events(), ElementsAre("Debris.Awake", "Debris.OnEnable"));
    world.Step();
    EXPECT_EQ(CountOf("Debris.Update"), 1);
}

TEST_F(Reentrancy, AChildMadeUnderADyingObjectIsTornDownWithIt) {
    GameObject* dying = GameObject::Create("Dying");
    auto* hook = dying->AddComponent<Hook>();
    hook->onDestroy = [](Hook& self) {
        // The new object is parented to the one being torn down, so the teardown has to pick up a
        // child that was not there when it began.
        GameObject::Create("Late", &self.transform())->AddComponent<Recorder>();
    };
    engine::Destroy(dying);
    world.Step();
    // All four events fall in one step: Late wakes fully before it is taken down, so each Awake
    // and OnEnable still gets its matching OnDisable and OnDestroy.
    EXPECT_THAT(Events(), ElementsAre("Late.Awake", "Late.OnEnable", "Late.OnDisable", "Late.OnDestroy"));
    world.StepFrames(2);
    EXPECT_EQ(CountOf("Late.Update"), 0);
}

TEST_F(Reentrancy, OnDestroyMayDestroyImmediatelyAnotherQueuedObject) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    c->AddComponent<Recorder>();
    auto* hook = a->AddComponent<Hook>();
    // B can die in two ways here, through its own queue entry and through A's handler. Whichever
    // comes first, the other must find nothing left to do, and C must still be reached.
    hook->onDestroy = [b](Hook&) { engine::DestroyImmediate(b); };
    engine::Destroy(a);
    engine::Destroy(b);
    engine::Destroy(c);
    world.Step();
    EXPECT_EQ(CountOf("A.OnDestroy"), 1);
    EXPECT_EQ(CountOf("B.OnDestroy"), 1);
    EXPECT_EQ(CountOf("C.OnDestroy"), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0);
}

TEST_F(Reentrancy, DestroyImmediateTakesAlongWhatIsQueuedInsideTheTree) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", &parent->transform());
    auto* childRecorder = child->AddComponent<Recorder>();
    GameObject* grandchild = GameObject::Create("Grandchild", &child->transform());
    grandchild->AddComponent<Recorder>();
    // One component and one whole object are queued, then an ancestor of both is destroyed before
    // any frame has handled the queue.
    engine::Destroy(childRecorder);
    engine::Destroy(grandchild);
    engine::DestroyImmediate(parent);
    EXPECT_EQ(CountOf("Child.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Grandchild.OnDestroy"), 1);
    // These frames work through whatever the queue still holds. A leftover entry that was acted on
    // would raise the counts to two.
    world.StepFrames(2);
    EXPECT_EQ(CountOf("Child.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Grandchild.OnDestroy"), 1);
}

TEST_F(Reentrancy, ObjectsDestroyedDuringAnUnloadAreNotTouchedAgain) {
    const engine::Scene scene = SceneManager::CreateScene("Level");
    // Create puts objects in the active scene, so this makes both objects part of the scene that
    // is unloaded below.
    ASSERT_TRUE(SceneManager::SetActiveScene(scene));
    GameObject* first = GameObject::Create("First");
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<Recorder>();
    auto* hook = first->AddComponent<Hook>();
    // Second is a root of the same scene, so it vanishes while the unload is still going through
    // the scene's objects.
    hook->onDestroy = [second](Hook&) { engine::DestroyImmediate(second); };
    const engine::AsyncOperation op = SceneManager::UnloadSceneAsync(scene);
    world.Step();
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(CountOf("Second.OnDestroy"), 1);
}

TEST_F(Reentrancy, AnObjectMadeWhileItsSceneUnloadsGoesToAnotherScene) {
    const engine::Scene scene = SceneManager::CreateScene("Level");
    ASSERT_TRUE(SceneManager::SetActiveScene(scene));
    auto* hook = GameObject::Create("Spawner")->AddComponent<Hook>();
    Ref<GameObject> spawned;
    // The lambda captures a local by reference, which holds because the handler runs inside the
    // Step below, before the test returns.
    hook->onDestroy = [&](Hook&) {
        spawned = GameObject::Create("Spawned");
        spawned->AddComponent<Recorder>();
    };
    SceneManager::UnloadSceneAsync(scene);
    world.Step();
    // A scene being unloaded takes no new objects: this one lives on in another.
    ASSERT_TRUE(spawned);
    EXPECT_TRUE(spawned->GetScene().IsLoaded());
    EXPECT_NE(spawned->GetScene(), scene);
    // Spawned was made too late for the previous frame's updates, so one more step gives exactly
    // one Update.
    world.Step();
    EXPECT_EQ(CountOf("Spawned.Update"), 1);
    EXPECT_EQ(CountOf("Spawned.OnDestroy"), 0);
}

TEST_F(Reentrancy, AwakeThatDeactivatesItsObjectKeepsTheChildrenAsleep) {
    GameObject* prefab =
        Template(R"({"name": "Root", "components": [{"type": "coretest::Recorder", "label": "Root"}],
        "children": [{"name": "Child", "components": [{"type": "coretest::Recorder", "label": "Child"}]}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* holder = GameObject::Create("Holder");
    // An inactive parent keeps the copy from waking on Instantiate, which leaves time to attach
    // the hook before Awake runs.
    holder->SetActive(false);
    GameObject* copy = engine::Instantiate(*prefab, &holder->transform());
    auto* hook = copy->AddComponent<Hook>();  // not awake: the holder is inactive
    hook->onAwake = [](Hook& self) { self.gameObject().SetActive(false); };
    // Waking the copy runs the hook, which switches the copy off before its child has been
    // reached. The activation must notice this and stop, or Child would wake under an inactive
    // parent.
    holder->SetActive(true);
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_EQ(CountOf("Child.Awake"), 0);
    EXPECT_EQ(CountOf("Child.OnEnable"), 0);
    world.Step();
    EXPECT_EQ(CountOf("Root.Update"), 0);
}

TEST(ReentrancyAtShutdown, HandlersThatMakeObjectsWhileTheWorldEndsAreSafe) {
    CoreEnvironment environment;
    {
        // The inner block ends the world before the final check, and the environment declared
        // outside it outlives the world.
        engine::World world(CoreEnvironment::Config());
        for (int i = 0; i < 8; ++i) {
            auto* hook = GameObject::Create("Spawner")->AddComponent<Hook>();
            hook->onDestroy = [](Hook&) {
                // Eight spawners make 64 objects each, so 512 appear during shutdown. They carry
                // no Hook, so the chain ends after one round.
                for (int k = 0; k < 64; ++k) GameObject::Create("Spawned")->AddComponent<Recorder>();
            };
        }
        world.Step();
    }
    EXPECT_FALSE(engine::World::Exists());
}

TEST(ReentrancyAtShutdown, OnDestroyMayDestroyAnotherRootWhileTheWorldEnds) {
    CoreEnvironment environment;
    {
        engine::World world(CoreEnvironment::Config());
        GameObject* a = GameObject::Create("A");
        GameObject* b = GameObject::Create("B");
        b->AddComponent<Recorder>();
        a->AddComponent<Hook>()->onDestroy = [b](Hook&) { engine::DestroyImmediate(b); };
        world.Step();
    }
    // Exactly one means that B, destroyed by A's handler or by the shutdown itself, is not
    // destroyed a second time by the other.
    EXPECT_EQ(CountOf("B.OnDestroy"), 1);
}

}  // namespace
}  // namespace coretest
