/*
 * Checks a component singleton whose instance, when made on demand, lives in the DontDestroyOnLoad
 * scene under a bracketed type name. The tests follow that instance through scene changes,
 * duplicates and destruction, and follow the IsApplicationOut flag, which goes up when an instance
 * is disabled. Most tests use the fixture's single world, while the last one opens two worlds in
 * turn to show that neither the registration nor the flag carries over.
 */
#include "framework/singleton/MonoSingleton.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "SceneQueries.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace {

using MOLVE::Manager::MonoSingleton;
using singleton_test::CountRoots;
using singleton_test::SceneNameOf;

// The registration and IsApplicationOut of a closed type belong to a world; every test still has
// its own manager types, so none leans on another's world having gone.
#define CROWDBUS_TEST_MANAGER(Name) \
    class Name : public MonoSingleton<Name> {};  // NOLINT(bugprone-macro-parentheses): names a class

// Each manager is the argument of its own base, MonoSingleton<Name>, so each has a separate
// registration and flag. The flag raised for TwinManager, for example, says nothing about
// RadioManager.
CROWDBUS_TEST_MANAGER(RadioManager)
CROWDBUS_TEST_MANAGER(PlacedRadioManager)
CROWDBUS_TEST_MANAGER(TwinManager)
CROWDBUS_TEST_MANAGER(ShortLivedManager)
CROWDBUS_TEST_MANAGER(NeverDisabledManager)

class Sidecar : public engine::Component {};

class MonoSingletonTest : public ::testing::Test {
protected:
    MonoSingletonTest() { engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR); }

    void ChangeScene() {
        engine::SceneManager::LoadScene("Scenes/Empty");
        // The checks after a scene change rely on these frames having run, both for the new scene
        // and for the end of the old one's objects.
        world.StepFrames(2);
    }

    engine::World world;
};

TEST_F(MonoSingletonTest, InstanceCreatesBracketNamedObjectThatSurvivesSceneChange) {
    RadioManager* made = RadioManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().Name(), "[RadioManager]");
    EXPECT_EQ(SceneNameOf(made->gameObject()), "DontDestroyOnLoad");
    EXPECT_EQ(RadioManager::Instance(), made);
    EXPECT_EQ(CountRoots("[RadioManager]"), 1);

    const engine::Ref<RadioManager> kept(made);
    ChangeScene();
    // The Ref would be null had the object been destroyed, so this proves that the same object
    // survived and was not replaced by a new one.
    EXPECT_EQ(kept.Get(), made);
    EXPECT_EQ(RadioManager::Instance(), made);
    EXPECT_EQ(CountRoots("[RadioManager]"), 1);
}

TEST_F(MonoSingletonTest, ComponentPlacedInSceneRegistersItselfButDoesNotSurvive) {
    engine::GameObject* placed = engine::GameObject::Create("Radio");
    PlacedRadioManager* component = placed->AddComponent<PlacedRadioManager>();
    // Adding the component was enough to register it, so Instance() returns it and makes no
    // bracketed object.
    EXPECT_EQ(PlacedRadioManager::Instance(), component);
    EXPECT_EQ(CountRoots("[PlacedRadioManager]"), 0);
    // Registering does not move the object to the surviving scene. Only an instance that
    // Instance() makes itself ends up there, so this one goes with its scene.
    EXPECT_NE(SceneNameOf(*placed), "DontDestroyOnLoad");

    const engine::Ref<PlacedRadioManager> kept(component);
    ChangeScene();
    EXPECT_EQ(kept.Get(), nullptr);
    PlacedRadioManager* fresh = PlacedRadioManager::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject().Name(), "[PlacedRadioManager]");
}

TEST_F(MonoSingletonTest, DuplicateDestroysItsOwnObjectAndMarksApplicationOut) {
    TwinManager* first = TwinManager::Instance();
    engine::GameObject* copy = engine::GameObject::Create("Copy");
    // A second component on the same object shows that the whole object is destroyed, not just the
    // duplicate manager.
    Sidecar* sidecar = copy->AddComponent<Sidecar>();
    TwinManager* duplicate = copy->AddComponent<TwinManager>();

    // The raw pointers to the copy are read only before the next step completes the destruction;
    // after it, the copy is looked up by name.
    EXPECT_FALSE(copy->IsAlive());
    EXPECT_FALSE(sidecar->IsAlive());
    EXPECT_FALSE(duplicate->IsAlive());
    EXPECT_EQ(TwinManager::Instance(), first);
    // The duplicate was enabled; its disable handler runs when the destruction completes.
    EXPECT_FALSE(TwinManager::IsApplicationOut());

    world.Step();
    // The flag is shared by the type, so disabling the duplicate raises it even though the
    // registered instance was never disabled.
    EXPECT_TRUE(TwinManager::IsApplicationOut());
    EXPECT_EQ(CountRoots("Copy"), 0);
    // Destroying the unregistered duplicate left the registration alone.
    EXPECT_EQ(TwinManager::Instance(), first);
    EXPECT_EQ(CountRoots("[TwinManager]"), 1);
}

TEST_F(MonoSingletonTest, DestroyedInstanceIsReplacedByAFreshBracketNamedObject) {
    const engine::Ref<ShortLivedManager> old(ShortLivedManager::Instance());
    // Destroys the object that carries the manager, not just the component, so the bracketed root
    // goes too.
    engine::Destroy(&old->gameObject());
    world.Step();
    // An assertion that stops the test, because the checks on the replacement mean nothing while
    // the old instance still exists.
    ASSERT_EQ(old.Get(), nullptr);
    EXPECT_EQ(CountRoots("[ShortLivedManager]"), 0);

    ShortLivedManager* fresh = ShortLivedManager::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_EQ(fresh->gameObject().Name(), "[ShortLivedManager]");
    EXPECT_EQ(SceneNameOf(fresh->gameObject()), "DontDestroyOnLoad");
    EXPECT_EQ(CountRoots("[ShortLivedManager]"), 1);
}

TEST_F(MonoSingletonTest, IsApplicationOutStaysTrueOnceTheInstanceWasDisabled) {
    NeverDisabledManager* manager = NeverDisabledManager::Instance();
    world.Step();
    EXPECT_FALSE(NeverDisabledManager::IsApplicationOut());
    // The disable handler runs inside SetEnabled, so the flag is already up on the next line
    // without a step.
    manager->SetEnabled(false);
    EXPECT_TRUE(NeverDisabledManager::IsApplicationOut());
    // Enabling again does not lower the flag; it also leaves the registration as it was.
    manager->SetEnabled(true);
    world.Step();
    EXPECT_TRUE(NeverDisabledManager::IsApplicationOut());
    EXPECT_EQ(NeverDisabledManager::Instance(), manager);
}

}  // namespace

namespace {

// Used by a plain TEST, since the fixture would keep a world open throughout and this test needs a
// moment with none.
CROWDBUS_TEST_MANAGER(RebornManager)

// The registration and the shutdown flag belong to the world they were set in.
TEST(MonoSingletonWorlds, ANewWorldStartsWithoutTheInstanceAndWithTheApplicationIn) {
    // Kept as a number because the manager itself dies with the first world.
    std::uint64_t firstId = 0;
    {
        engine::World first;
        RebornManager* manager = RebornManager::Instance();
        firstId = manager->InstanceId();
        // Raises the flag in the first world, so that the false readings below show a reset and
        // not a flag that was never set.
        manager->SetEnabled(false);
        ASSERT_TRUE(RebornManager::IsApplicationOut());
    }
    EXPECT_FALSE(RebornManager::IsApplicationOut());  // no world at all
    engine::World second;
    EXPECT_FALSE(RebornManager::IsApplicationOut());
    // Counted before Instance() is called, as that call would create the object.
    EXPECT_EQ(CountRoots("[RebornManager]"), 0);
    RebornManager* fresh = RebornManager::Instance();
    ASSERT_NE(fresh, nullptr);
    // The earlier instance was left disabled; the new one does not take that over.
    EXPECT_TRUE(fresh->Enabled());
    EXPECT_EQ(CountRoots("[RebornManager]"), 1);
    // Same slot and generation in a fresh table: only the world's epoch tells them apart.
    EXPECT_EQ(fresh->InstanceId(), firstId);
}

}  // namespace
