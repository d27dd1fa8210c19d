/*
 * Drives FXManager in a stepped world and checks what its effects and flings have done after a
 * given number of frames. The effect tests follow one pooled instance through play, return and
 * reuse, and smoke that stays with its parent. The fling tests build a body with two children and
 * compare the children's world and local positions before, during and after a fling. Time passes
 * only through the world's step calls, so each frame count is chosen to fall just before or after
 * a moment that matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/update/UpdateManager.h"
#include "fx/FXManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace {

// The world is a member, so it is built before SetUp fetches the managers and lasts until the test
// body is done.
class FXManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the templates are loaded, since their resource paths are looked up under this
        // directory.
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
    // 104 frames in all, just past the 102nd.
    world.StepFrames(4);
    EXPECT_FALSE(first->ActiveSelf());
    engine::GameObject* again = fx->CreateFX(fx->ConfettiBlastRainbow.Get(), {0, 0, 0});
    EXPECT_EQ(again, first);
    // Counts both plays on the one instance: reuse has to start the particles again, not just
    // activate the object.
    EXPECT_EQ(again->GetComponent<engine::ParticleSystem>()->PlayCount(), 2);
}

// The first timer is due at about frame 102. The instance is recycled and replayed at frame 60, so
// its second timer is due at about 162. The checks fall at frames 110 and 170, one after each: a
// stale timer that still acted would switch the replay off by the first check.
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
    // Away from the origin, so that local and world placement differ: smoke left at the world's
    // origin would have local position (-5, 0, 0).
    bus->transform().SetPosition({5, 0, 0});
    engine::GameObject* smoke = fx->PlaySmokeFX(bus->transform());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->transform().Parent(), &bus->transform());
    EXPECT_EQ(smoke->transform().LocalPosition(), engine::Vector3(0, 0, 0));
    const engine::Vector3 euler = smoke->transform().LocalEulerAngles();
    EXPECT_NEAR(euler.y, 90.0f, 1e-3f);
    // Well beyond the 102 frames after which a 2 s effect goes back to the pool.
    world.StepFrames(200);
    EXPECT_TRUE(smoke->ActiveSelf());  // not recycled by itself
}

namespace {

// A body with two looks under it, as a passenger has.
struct Flier {
    engine::GameObject* body = nullptr;
    engine::Transform* torso = nullptr;
    engine::Transform* head = nullptr;
};

// The two children sit at different heights, so a mix-up between them shows when their local
// positions are compared.
Flier MakeFlier(engine::Vector3 at) {
    Flier f;
    f.body = engine::GameObject::Create("Flier");
    f.body->transform().SetPosition(at);
    f.torso = &engine::GameObject::Create("Torso", &f.body->transform())->transform();
    f.head = &engine::GameObject::Create("Head", &f.body->transform())->transform();
    f.torso->SetLocalPosition({0, 0.27f, 0});
    f.head->SetLocalPosition({0, 0.64f, 0});
    return f;
}

}  // namespace

TEST(FlingOffset, StartsAtNothingEasesOutAndHoldsAtTheDistance) {
    // A 3-4-5 triangle, so the full reach is exactly 5.
    const engine::Vector3 away{3, 0, -4};
    EXPECT_EQ(FXManager::FlingOffset(away, 0.5f, 0.0f), engine::Vector3(0, 0, 0));
    float before = 0.0f;
    float firstStep = -1.0f;
    for (float t = 0.05f; t < 0.5f; t += 0.05f) {
        const float reach = glm::length(FXManager::FlingOffset(away, 0.5f, t));
        EXPECT_GT(reach, before) << t;
        EXPECT_LT(reach, 5.0f) << t;
        if (firstStep < 0) firstStep = reach;
        before = reach;
    }
    // The first sample is at 0.05 s, a tenth of the flight. Even speed would have covered 5 * 0.1
    // = 0.5 by then, so anything more means a fast start.
    EXPECT_GT(firstStep, 5.0f * 0.1f) << "fast at first: thrown, not pushed";
    for (float t : {0.5f, 0.6f, 3.0f}) EXPECT_EQ(FXManager::FlingOffset(away, 0.5f, t), away) << t;
    EXPECT_EQ(FXManager::FlingOffset(away, 0.0f, 0.0f), away) << "no time to fly: there at once";
}

TEST_F(FXManagerTest, AFlingCarriesTheLooksAndLeavesTheBodyWhereItIs) {
    const Flier f = MakeFlier({1, 2, 3});
    // Tumbling: a quarter turn about the vertical axis.
    f.body->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    // Taken after the turn and before the fling, so the difference below holds the fling alone.
    const engine::Vector3 torsoAt = f.torso->Position();
    fx->Fling(f.body->transform(), {2, 0, 0}, 0.3f);
    // At 1/60 s a frame this is 0.5 s, longer than the 0.3 s flight, so the full distance is
    // reached.
    world.StepFrames(30);
    EXPECT_EQ(f.body->transform().Position(), engine::Vector3(1, 2, 3));
    // The offset is meant in world space although the children are placed relative to the body.
    // After the quarter turn, 2 along world x lies along the body's local z, so an offset added
    // unturned to the local position would fail here.
    const engine::Vector3 moved = f.torso->Position() - torsoAt;
    EXPECT_NEAR(moved.x, 2.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    // Turned again mid-flight, the looks stay where the fling put them in the world.
    f.body->transform().SetRotation(engine::Quat::Euler(0, 200, 30));
    // Turning the body swings its children along with it; this step lets the fling place them
    // anew.
    world.Step();
    // The resting place turns with the body, while the (2, 0, 0) of the fling is added unturned.
    EXPECT_NEAR(
        glm::length(f.torso->Position() - (f.body->transform().Position() +
                                           f.body->transform().Rotation() * engine::Vector3(0, 0.27f, 0) +
                                           engine::Vector3(2, 0, 0))),
        0.0f, 1e-3f);

    fx->EndFling(f.body->transform());
    // The body now faces another way than when the fling began, and the original local positions
    // must still come back.
    EXPECT_NEAR(glm::length(f.torso->LocalPosition() - engine::Vector3(0, 0.27f, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(f.head->LocalPosition() - engine::Vector3(0, 0.64f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(fx->FlingCount(), 0u);
    fx->EndFling(f.body->transform());  // once more: nothing to undo
    EXPECT_NEAR(glm::length(f.torso->LocalPosition() - engine::Vector3(0, 0.27f, 0)), 0.0f, 1e-5f);
}

TEST_F(FXManagerTest, FlingsAreKeptToTheirCapAndAGoneBodyIsDropped) {
    std::vector<Flier> fliers;
    for (std::size_t i = 0; i < FXManager::kMaxFlings + 5; ++i) {
        fliers.push_back(MakeFlier({0, 0, 0}));
        fx->Fling(fliers.back().body->transform(), {0, 0, -1}, 0.2f);
    }
    // Five flings over the cap are turned down and do not push out earlier ones.
    EXPECT_EQ(fx->FlingCount(), FXManager::kMaxFlings);
    world.StepFrames(20);
    // One past the cap was left alone.
    EXPECT_EQ(fliers.back().torso->LocalPosition(), engine::Vector3(0, 0.27f, 0));
    engine::Destroy(fliers.front().body);
    world.StepFrames(2);
    // The 0.2 s flights are long over, yet the others still count: a landed fling keeps its place
    // under the cap until it is ended or its body is gone.
    EXPECT_EQ(fx->FlingCount(), FXManager::kMaxFlings - 1);
}
