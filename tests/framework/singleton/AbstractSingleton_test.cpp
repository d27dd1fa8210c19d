/*
 * Checks how a component singleton finds, creates and discards its instance. The fixture gives
 * each test a fresh world, and each test uses a manager type of its own. One test loads a fixture
 * scene in which EarlyAsker calls Instance() from its Awake and leaves the result in a static for
 * the test to read. The others build objects in code and follow them through a scene change, an
 * inactive object and a second copy.
 */
#include "framework/singleton/AbstractSingleton.h"

#include <gtest/gtest.h>

#include "SceneQueries.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/TestTypes.h"

// Named (not anonymous) so that fixture scenes can place them.
namespace SingletonTest {

class PlacedManager : public Korvane::Core::AbstractSingleton<PlacedManager> {};

// Asks for PlacedManager from its own creation handler, before the manager placed after it in the
// same scene has had its creation handler run.
class EarlyAsker : public engine::Component {
public:
    // Static because the scene load creates the asker, so the test holds no pointer to it.
    static inline engine::Ref<PlacedManager> answer;

protected:
    void Awake() override { answer = PlacedManager::Instance(); }
};

class SequenceManager : public Korvane::Core::AbstractSingleton<SequenceManager> {};
class HiddenManager : public Korvane::Core::AbstractSingleton<HiddenManager> {};
class TwinAbstractManager : public Korvane::Core::AbstractSingleton<TwinAbstractManager> {};

}  // namespace SingletonTest

// Only the two types that come from a scene are registered; the other managers are made in code.
CROWDBUS_REGISTER_COMPONENT(SingletonTest::PlacedManager)
CROWDBUS_REGISTER_COMPONENT(SingletonTest::EarlyAsker)
CROWDBUS_TEST_TYPES(SingletonTest::PlacedManager, SingletonTest::EarlyAsker)

namespace {

using singleton_test::CountRoots;
using singleton_test::SceneNameOf;
using namespace SingletonTest;

class AbstractSingletonTest : public ::testing::Test {
protected:
    // The world member is already built when this body runs, so the path is set with a world in
    // place.
    AbstractSingletonTest() { engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR); }

    void ChangeScene(const char* path) {
        engine::SceneManager::LoadScene(path);
        // The load is not taken as finished when LoadScene returns; the tests look at the result
        // only after these frames.
        world.StepFrames(2);
    }

    engine::World world;
};

TEST_F(AbstractSingletonTest, InstanceFindsTheComponentAlreadyInTheScene) {
    ChangeScene("Scenes/EarlyLookup");
    // Found by walking the scene roots, not through Instance(), so the expected pointer does not
    // depend on the code under test.
    PlacedManager* placed = nullptr;
    for (auto& scene : world.Scenes())
        for (auto& root : scene->roots)
            if (root->Name() == "Placed") placed = root->GetComponent<PlacedManager>();
    ASSERT_NE(placed, nullptr);

    EXPECT_EQ(EarlyAsker::answer.Get(), placed);
    // An object made by Instance() would carry the type's name, so a count of zero shows that none
    // was made.
    EXPECT_EQ(CountRoots("PlacedManager"), 0);
    // Its own creation handler, run after it was found, kept it rather than treating it as a copy.
    EXPECT_TRUE(placed->IsAlive());
    EXPECT_EQ(PlacedManager::Instance(), placed);
    EXPECT_EQ(CountRoots("PlacedManager"), 0);
}

TEST_F(AbstractSingletonTest, WithoutOneInstanceCreatesObjectNamedAfterTypeThatDiesWithScene) {
    SequenceManager* made = SequenceManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().Name(), "SequenceManager");
    // The object lives in an ordinary scene, which is why the scene change below takes it away.
    EXPECT_NE(SceneNameOf(made->gameObject()), "DontDestroyOnLoad");
    EXPECT_EQ(SequenceManager::Instance(), made);
    EXPECT_EQ(CountRoots("SequenceManager"), 1);

    // The raw pointer must not be followed after the scene change; the Ref turns null instead.
    const engine::Ref<SequenceManager> kept(made);
    ChangeScene("Scenes/Empty");
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_EQ(CountRoots("SequenceManager"), 0);

    SequenceManager* again = SequenceManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_EQ(CountRoots("SequenceManager"), 1);
}

TEST_F(AbstractSingletonTest, InactiveComponentIsNotFound) {
    engine::GameObject* shelf = engine::GameObject::Create("Shelf");
    // Switched off before the component is added, so the manager is never on an active object.
    shelf->SetActive(false);
    HiddenManager* hidden = shelf->AddComponent<HiddenManager>();

    HiddenManager* made = HiddenManager::Instance();
    EXPECT_NE(made, hidden);
    EXPECT_EQ(made->gameObject().Name(), "HiddenManager");
}

TEST_F(AbstractSingletonTest, DuplicateDestroysItsOwnObject) {
    engine::GameObject* first = engine::GameObject::Create("First");
    TwinAbstractManager* registered = first->AddComponent<TwinAbstractManager>();
    engine::GameObject* second = engine::GameObject::Create("Second");
    // The duplicate is dealt with inside this call: the object already reads as dead on the next
    // line, before any frame has run.
    second->AddComponent<TwinAbstractManager>();

    EXPECT_FALSE(second->IsAlive());
    EXPECT_TRUE(first->IsAlive());
    EXPECT_EQ(TwinAbstractManager::Instance(), registered);
    // Lets the destruction complete, to show that the duplicate's end does not clear the first
    // one's registration.
    world.Step();
    EXPECT_EQ(CountRoots("Second"), 0);
    EXPECT_EQ(TwinAbstractManager::Instance(), registered);
}

}  // namespace
