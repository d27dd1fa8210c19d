#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::World;

TEST(WorldServices, ARefMadeInOneWorldReadsEmptyInTheNextEvenOnTheSameSlot) {
    Ref<GameObject> old;
    std::uint64_t oldId = 0;
    {
        World first;
        GameObject* object = GameObject::Create("First");
        old = object;
        oldId = object->InstanceId();
        ASSERT_EQ(old.Get(), object);
    }
    EXPECT_EQ(old.Get(), nullptr);  // no world
    World second;
    GameObject* object = GameObject::Create("Second");
    ASSERT_EQ(object->InstanceId(), oldId);  // a fresh table hands out the same slot and generation
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_FALSE(old);
    EXPECT_FALSE(old == Ref<GameObject>(object));
    EXPECT_EQ(Ref<GameObject>(object).Get(), object);
}

// Services record their teardown: each one, and whether the older one was still there.
std::vector<std::string>& Teardown() {
    static std::vector<std::string> lines;
    return lines;
}
struct OlderService {
    ~OlderService() { Teardown().push_back("older"); }
};
struct NewerService {
    ~NewerService() {
        const bool olderThere = World::Get().Services().services.Find<OlderService>() != nullptr;
        Teardown().push_back(olderThere ? "newer, older there" : "newer, older gone");
    }
};

TEST(WorldServices, ServicesAreMadeOnceAndTornDownNewestFirstWithTheWorld) {
    Teardown().clear();
    {
        World world;
        OlderService& older = world.Service<OlderService>();
        EXPECT_EQ(&world.Service<OlderService>(), &older);
        world.Service<NewerService>();
        EXPECT_EQ(world.Services().services.Count(), 2u);
        EXPECT_TRUE(Teardown().empty());
    }
    EXPECT_EQ(Teardown(), (std::vector<std::string>{"newer, older there", "older"}));
}

TEST(WorldServices, InstallingASecondServiceOfOneTypeIsRefused) {
    World world;
    world.Services().services.Install(std::make_unique<OlderService>());
    EXPECT_THROW(world.Services().services.Install(std::make_unique<OlderService>()),
                 engine::InvalidOperation);
    EXPECT_EQ(world.Services().services.Count(), 1u);
}

TEST(WorldServices, ClockScreenAndGeneratorStartAfreshInEveryWorld) {
    std::vector<float> firstDraws;
    {
        World first;
        for (int i = 0; i < 4; ++i) firstDraws.push_back(engine::Random::Value());
        first.StepFrames(30);
        engine::Time::SetTimeScale(0.5f);
        engine::Time::SetTargetFrameRate(30);
        engine::Screen::SetSize(640, 480);
        engine::Screen::SetDpi(96);
        ASSERT_GT(engine::Time::time(), 0.0f);
        ASSERT_EQ(engine::Screen::width(), 640);
    }
    World second;
    EXPECT_EQ(engine::Time::time(), 0.0f);
    EXPECT_EQ(engine::Time::frameCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Time::targetFrameRate(), -1);
    EXPECT_EQ(engine::Screen::width(), 1080);
    EXPECT_EQ(engine::Screen::height(), 1920);
    EXPECT_EQ(engine::Screen::dpi(), 401.0f);
    std::vector<float> secondDraws;
    for (int i = 0; i < 4; ++i) secondDraws.push_back(engine::Random::Value());
    EXPECT_EQ(secondDraws, firstDraws);  // the same seed, the same stream
}

TEST(WorldServices, WithoutAWorldTheClockReadsZeroAndWhatNeedsAWorldSaysSo) {
    ASSERT_FALSE(World::Exists());
    EXPECT_EQ(engine::Time::time(), 0.0f);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_EQ(engine::Screen::width(), 1080);
    engine::Time::SetTimeScale(3);  // nothing to set: the next world starts at 1
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_THROW(engine::Random::Value(), engine::InvalidOperation);
    EXPECT_THROW(GameObject::Create("Nowhere"), engine::InvalidOperation);
    EXPECT_THROW(World::Get(), engine::InvalidOperation);
}

TEST(WorldServices, OnlyOneWorldAtATime) {
    World world;
    EXPECT_THROW(World{}, engine::InvalidOperation);
    EXPECT_EQ(&World::Get(), &world);  // the refused one changed nothing
    GameObject* object = GameObject::Create("Still here");
    EXPECT_EQ(Ref<GameObject>(object).Get(), object);
}

}  // namespace
