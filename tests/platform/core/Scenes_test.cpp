/*
 * Covers the life of scenes: loading by path or build index, unloading, choosing the active scene
 * and reporting failures. A request returns an AsyncOperation, and the work is done at the end of
 * a later Step, so tests usually request, step, and only then read the operation and its scene.
 * Requests that cannot start are the exception: they come back done and failed without a Step.
 * Errors are checked through a LogCapture, which has to exist before the call that logs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentTypes.h"
#include "CoreTestSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"

namespace coretest {
namespace {

using engine::AsyncOperation;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks at root objects only, in the order the scene lists them, and returns the first match. A
// child's name or an unknown one gives nullptr, so callers check the result before using it.
GameObject* RootNamed(Scene scene, const std::string& name) {
    std::vector<GameObject*> roots;
    scene.GetRootGameObjects(roots);
    for (GameObject* r : roots)
        if (r->Name() == name) return r;
    return nullptr;
}

class Scenes : public CoreTest {};

TEST_F(Scenes, AnAsyncLoadCompletesAtTheEndOfTheNextFrameWithItsObjectsAwake) {
    const Scene first = SceneManager::GetActiveScene();
    auto* requester = GameObject::Create("Requester")->AddComponent<Hook>();
    AsyncOperation op;
    bool doneInRequestFrame = true;
    // The request is made from inside a frame, so that frame must not complete it. Clearing the
    // handler keeps later frames from asking for another load, and it comes last because it drops
    // the lambda that is running.
    requester->onUpdate = [&](Hook& self) {
        op = SceneManager::LoadSceneAsync("Scenes/Level");
        doneInRequestFrame = op.IsDone();
        self.onUpdate = nullptr;
    };
    world.Step();
    EXPECT_FALSE(doneInRequestFrame);
    EXPECT_FALSE(op.IsDone()) << "not in the frame it was asked for";
    EXPECT_THAT(Events(), ::testing::IsEmpty());

    // Requested during the first step, done at the end of the second. The tests below ask between
    // frames, so a single Step is enough for them.
    world.Step();
    ASSERT_TRUE(op.IsDone());
    EXPECT_FALSE(op.Failed());
    // Each object gets Awake and OnEnable together before the next one wakes, and Road comes
    // before its child Lane. No Start appears yet, because the objects arrive after this frame's
    // updates.
    EXPECT_THAT(Events(), ElementsAre("Road.Awake", "Road.OnEnable", "Lane.Awake", "Lane.OnEnable",
                                      "Rider.Awake", "Rider.OnEnable"));
    const Scene level = op.GetScene();
    EXPECT_TRUE(level.IsLoaded());
    EXPECT_EQ(level.Name(), "Level");
    EXPECT_EQ(level.Path(), "Scenes/Level");
    EXPECT_EQ(level.RootCount(), 3);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene(), first) << "an additive load leaves the active scene";
    EXPECT_EQ(SceneManager::GetSceneByName("Level"), level);
    EXPECT_EQ(SceneManager::GetSceneByPath("Scenes/Level"), level);

    // With the load's events removed, what remains is one frame: Start for all objects, then
    // Update for all, then LateUpdate for all.
    Events().clear();
    world.Step();
    EXPECT_THAT(FrameEvents(),
                ElementsAre("Road.Start", "Lane.Start", "Rider.Start", "Road.Update", "Lane.Update",
                            "Rider.Update", "Road.LateUpdate", "Lane.LateUpdate", "Rider.LateUpdate"));
}

TEST_F(Scenes, SceneReferencesStartAtARootObject) {
    const AsyncOperation op = SceneManager::LoadSceneAsync("Scenes/Level");
    world.Step();
    ASSERT_TRUE(op.IsDone());
    GameObject* road = RootNamed(op.GetScene(), "Road");
    GameObject* spawner = RootNamed(op.GetScene(), "Spawner");
    GameObject* waiting = RootNamed(op.GetScene(), "Waiting");
    ASSERT_NE(road, nullptr);
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(waiting, nullptr);
    const Links* links = spawner->GetComponent<Links>();
    ASSERT_NE(links, nullptr);
    // Lane is not a root but a child of Road, so the reference was followed from the root down to
    // it.
    EXPECT_EQ(links->body.Get(), &road->transform().Find("Lane")->gameObject());
    EXPECT_EQ(links->self.Get(), spawner);
    ASSERT_EQ(links->seats.size(), 1u);
    EXPECT_EQ(links->seats[0].Get(), road);
    // The link holds the very object that LoadTemplate returns, so loading the scene does not make
    // a private copy of the template.
    EXPECT_EQ(links->passenger.Get(), engine::Resources::LoadTemplate("Prefabs/Passenger"));
    EXPECT_EQ(waiting->Tag(), "Passenger") << "a template node in a scene";
}

TEST(ScenesLatency, ExtraLatencyHoldsTheLoadBackByThatManyFrames) {
    for (const int extra : {0, 1, 3}) {
        SCOPED_TRACE(extra);
        // Each pass builds and drops its own environment and world, so a scene loaded for one
        // value is gone before the next.
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        SceneManager::SetExtraLatencyFrames(extra);
        world.Step();
        const AsyncOperation op = SceneManager::LoadSceneAsync("Scenes/Level");
        // With extra = 3 the operation stays open through three steps and completes in the fourth.
        // With extra = 0 this loop is skipped and the first step completes it.
        for (int frame = 0; frame < extra; ++frame) {
            world.Step();
            EXPECT_FALSE(op.IsDone()) << "after " << frame + 1 << " frames";
        }
        world.Step();
        EXPECT_TRUE(op.IsDone());
        EXPECT_EQ(CountOf("Road.Awake"), 1);
    }
}

TEST_F(Scenes, UnloadDestroysTheScenesObjects) {
    const AsyncOperation load = SceneManager::LoadSceneAsync("Scenes/Level");
    world.Step();
    ASSERT_TRUE(load.IsDone());
    const Scene level = load.GetScene();
    // A Ref is used because it can still be asked after the object is gone, which a plain pointer
    // cannot.
    const Ref<GameObject> road = RootNamed(level, "Road");
    Events().clear();

    // This only files the request: until the Step the scene's objects stay alive.
    const AsyncOperation unload = SceneManager::UnloadSceneAsync(level);
    EXPECT_FALSE(unload.IsDone());
    EXPECT_TRUE(road);
    world.Step();
    EXPECT_TRUE(unload.IsDone());
    EXPECT_FALSE(road);
    EXPECT_FALSE(level.IsValid());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(CountOf("Road.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Lane.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Rider.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Road.OnDisable"), 1);

    engine::LogCapture capture;
    // The handle outlives its scene and may still be passed in. The call then logs an error and
    // returns an operation that is already done and failed.
    const AsyncOperation again = SceneManager::UnloadSceneAsync(level);
    EXPECT_TRUE(again.IsDone());
    EXPECT_TRUE(again.Failed());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Scene to unload is invalid"));
}

TEST_F(Scenes, UnloadingTheActiveSceneFallsBackToAnotherLoadedOne) {
    const Scene first = SceneManager::GetActiveScene();
    const AsyncOperation load = SceneManager::LoadSceneAsync("Scenes/Level");
    world.Step();
    // The scene unloaded here is the active one. Level finished loading in the step before, so
    // there is a scene to fall back to.
    SceneManager::UnloadSceneAsync(first);
    world.Step();
    EXPECT_EQ(SceneManager::GetActiveScene(), load.GetScene());
    EXPECT_EQ(GameObject::Create("New")->GetScene(), load.GetScene());
}

TEST_F(Scenes, ASingleLoadReplacesEveryOtherSceneButKeepsDontDestroyOnLoadObjects) {
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>();
    GameObject* keptChild = GameObject::Create("KeptChild", &keeper->transform());
    engine::DontDestroyOnLoad(keptChild);  // takes its whole root along
    GameObject::Create("Temp")->AddComponent<Recorder>();
    // Adds a second ordinary scene, so the single load below has two to replace: the first one
    // with Temp and this one with Splash.
    const AsyncOperation extra = SceneManager::LoadSceneAsync("Scenes/Loading");
    world.Step();
    ASSERT_TRUE(extra.IsDone());
    EXPECT_EQ(keeper->GetScene().Name(), "DontDestroyOnLoad");
    EXPECT_EQ(keptChild->GetScene().Name(), "DontDestroyOnLoad");

    SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Level"});
    // Index 1 is the second entry of the list just set, Scenes/Level. With no mode given LoadScene
    // replaces what is loaded, whereas LoadSceneAsync adds to it.
    SceneManager::LoadScene(1);
    world.Step();
    EXPECT_EQ(CountOf("Temp.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Splash.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Keeper.OnDestroy"), 0);
    EXPECT_TRUE(keeper->IsAlive());
    const Scene active = SceneManager::GetActiveScene();
    EXPECT_EQ(active.Name(), "Level");
    EXPECT_EQ(active.BuildIndex(), 1);
    EXPECT_EQ(SceneManager::sceneCount(), 1) << "the surviving objects' scene is not counted";
    EXPECT_EQ(SceneManager::GetSceneAt(0), active);

    Events().clear();
    world.Step();
    // Surviving is not enough: the kept object must still take part in frames.
    EXPECT_EQ(CountOf("Keeper.Update"), 1);
}

TEST_F(Scenes, NewObjectsGoToTheActiveScene) {
    const Scene created = SceneManager::CreateScene("Extra");
    EXPECT_TRUE(created.IsLoaded());
    EXPECT_EQ(created.RootCount(), 0);
    // Creating a scene does not make it active, so this object goes elsewhere.
    EXPECT_NE(GameObject::Create("Before")->GetScene(), created);

    ASSERT_TRUE(SceneManager::SetActiveScene(created));
    EXPECT_EQ(SceneManager::GetActiveScene(), created);
    EXPECT_EQ(GameObject::Create("After")->GetScene(), created);
    GameObject* prefab = engine::Resources::LoadTemplate("Prefabs/Passenger");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(engine::Instantiate(*prefab)->GetScene(), created);
    // The two roots are After and the instantiated copy. Before was made too early, and the
    // template itself belongs to the template store.
    EXPECT_EQ(created.RootCount(), 2);

    // A name already taken throws, while an unusable scene passed to SetActiveScene is only
    // refused with false.
    EXPECT_THROW(SceneManager::CreateScene("Extra"), engine::ArgumentError);
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene()));
    EXPECT_FALSE(SceneManager::SetActiveScene(prefab->GetScene())) << "the template store is never active";
}

// The message is matched as a part of the logged text, so it need not repeat the whole line.
struct LoadFailureCase {
    const char* path;
    const char* message;
};

TEST_F(Scenes, AFailedLoadIsLoggedOnceAndReportedOnTheOperation) {
    // Both files exist but cannot be used. The first fails at one reference, and the logged path
    // counts from zero: /objects/1/components/0/body is the body field of the second object's
    // first component. The second fails on the shape of the file as a whole.
    const LoadFailureCase cases[] = {
        {"Scenes/Broken", "Broken.json at /objects/1/components/0/body: no object at \"@Road\""},
        {"Scenes/NotAScene", "NotAScene.json: a scene file is {\"objects\": [nodes...]}"},
    };
    for (const LoadFailureCase& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case keeps the count of one error from including the case before.
        engine::LogCapture capture;
        const AsyncOperation op = SceneManager::LoadSceneAsync(c.path);
        world.Step();
        EXPECT_TRUE(op.IsDone());
        EXPECT_TRUE(op.Failed());
        ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
        EXPECT_THAT(capture.Entries()[0].text, HasSubstr(c.message));
        // A failed operation still hands out a scene that can be asked, and it has no roots,
        // although the broken reference sits in the second object of its file.
        EXPECT_EQ(op.GetScene().RootCount(), 0) << "nothing half-built is kept";
    }
}

TEST_F(Scenes, AMissingSceneFailsAtOnce) {
    engine::LogCapture capture;
    const AsyncOperation op = SceneManager::LoadSceneAsync("Scenes/Missing");
    // Read before any Step: a path with no scene behind it is known at once, unlike a file whose
    // contents turn out to be bad.
    EXPECT_TRUE(op.IsDone());
    EXPECT_TRUE(op.Failed());
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Scenes/Missing"));
    // A frame later there is still just the one scene, so the failed request left nothing pending.
    world.Step();
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, ABuildIndexOutsideTheListFailsAtOnce) {
    // With one entry, 0 is the only valid index. The request for 3 fails, and the later one for 0
    // shows that the list still works afterwards.
    SceneManager::SetBuildList({"Scenes/Loading"});
    engine::LogCapture capture;
    const AsyncOperation op = SceneManager::LoadSceneAsync(3);
    EXPECT_TRUE(op.IsDone());
    EXPECT_TRUE(op.Failed());
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "Scene with build index 3 is not in the build list"));

    const AsyncOperation ok = SceneManager::LoadSceneAsync(0);
    world.Step();
    EXPECT_EQ(ok.GetScene().BuildIndex(), 0);
    EXPECT_EQ(SceneManager::BuildIndexOf("Scenes/Loading"), 0);
}

// The build list belongs to the world: the next world starts without the last one's, and without a
// world there is none to set.
TEST(SceneBuildList, EachWorldStartsWithoutOne) {
    {
        engine::World world;
        SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Level"});
        EXPECT_EQ(SceneManager::BuildIndexOf("Scenes/Level"), 1);
    }
    // No world exists between the block above and the declaration of next, so both this read and
    // the following write happen without one.
    EXPECT_TRUE(SceneManager::BuildList().empty());
    SceneManager::SetBuildList({"Scenes/Loading"});
    engine::World next;
    EXPECT_TRUE(SceneManager::BuildList().empty());
    // -1 stands for a path that is not in the list.
    EXPECT_EQ(SceneManager::BuildIndexOf("Scenes/Loading"), -1);
}

}  // namespace
}  // namespace coretest
