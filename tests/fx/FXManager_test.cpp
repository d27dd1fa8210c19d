#include <gtest/gtest.h>

#include "framework/update/UpdateManager.h"
#include "fx/FXManager.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace {

class FXManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        MOLVE::Manager::UpdateManager::Instance();  // steps the timers
        fx = FXManager::Instance();
        fx->ConfettiBlastRainbow = engine::Resources::LoadTemplate("FX/Confetti");
        fx->SmokeFX = engine::Resources::LoadTemplate("FX/Smoke");
    }
    engine::World world;
    FXManager* fx = nullptr;
};

}  // namespace

TEST_F(FXManagerTest, EffectReturnsToThePoolAfterItsDurationAndIsReused) {
    engine::GameObject* first = fx->CreateFX(fx->ConfettiBlastRainbow.Get(), {1, 2, 3});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().Position(), engine::Vector3(1, 2, 3));
    EXPECT_TRUE(first->ActiveInHierarchy());
    // Timers count 0.02 s steps, one per frame: 2 s is 101 steps, acted on at the 102nd.
    world.StepFrames(100);
    EXPECT_TRUE(first->ActiveSelf());
    world.StepFrames(4);
    EXPECT_FALSE(first->ActiveSelf());
    engine::GameObject* again = fx->CreateFX(fx->ConfettiBlastRainbow.Get(), {0, 0, 0});
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetComponent<engine::ParticleSystem>()->PlayCount(), 2);
}

TEST_F(FXManagerTest, AnEarlierPlaysTimerLeavesAReplayedInstanceAlone) {
    engine::GameObject* first = fx->CreateFX(fx->ConfettiBlastRainbow.Get(), {0, 0, 0});
    world.StepFrames(60);
    fx->RecycleFX(first);
    engine::GameObject* second = fx->CreateFX(fx->ConfettiBlastRainbow.Get(), {0, 0, 0});
    ASSERT_EQ(second, first);
    world.StepFrames(50);  // the first play's timer is due now, the second's is not
    EXPECT_TRUE(second->ActiveSelf());
    world.StepFrames(60);
    EXPECT_FALSE(second->ActiveSelf());
}

TEST_F(FXManagerTest, AbsentTemplateDoesNothing) {
    EXPECT_EQ(fx->CreateFX(nullptr, {0, 0, 0}), nullptr);
}

TEST_F(FXManagerTest, SmokeIsAttachedAtTheOriginWithTheTemplatesRotationAsLocal) {
    engine::GameObject* bus = engine::GameObject::Create("Bus");
    bus->transform().SetPosition({5, 0, 0});
    engine::GameObject* smoke = fx->PlaySmokeFX(bus->transform());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->transform().Parent(), &bus->transform());
    EXPECT_EQ(smoke->transform().LocalPosition(), engine::Vector3(0, 0, 0));
    const engine::Vector3 euler = smoke->transform().LocalEulerAngles();
    EXPECT_NEAR(euler.y, 90.0f, 1e-3f);
    world.StepFrames(200);
    EXPECT_TRUE(smoke->ActiveSelf());  // not recycled by itself
}
