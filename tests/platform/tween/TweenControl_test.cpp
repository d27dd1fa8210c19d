#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "TweenTestSupport.h"
#include "platform/core/Log.h"

namespace tweentest {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

// Counts what a tween reported.
struct Calls {
    int complete = 0;
    int kill = 0;
    int update = 0;
    int stepComplete = 0;

    Tween Watch(Tween tween) {
        return tween.OnComplete([this] { ++complete; })
            .OnKill([this] { ++kill; })
            .OnUpdate([this] { ++update; })
            .OnStepComplete([this] { ++stepComplete; });
    }
};

// ---- kill and complete ----

TEST_F(TweenTest, KillWithoutCompletionLeavesTheValueWhereItIs) {
    Transform& t = Make("Door");
    Calls calls;
    const Tween tween = calls.Watch(Tween::LocalMoveZ(t, 1.0f, 0.3f));
    world.StepFrames(6);
    const Vector3 reached = t.LocalPosition();
    ASSERT_GT(reached.z, 0.0f);

    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(calls.kill, 1);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(t.LocalPosition(), reached);
    EXPECT_EQ(calls.complete, 0);
    EXPECT_EQ(calls.update, 6);
    tween.Kill(true);
    EXPECT_EQ(calls.complete, 0) << "a dead handle completes nothing";
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndCompletesOnce) {
    Transform& t = Make("Door");
    Calls calls;
    const Tween tween = calls.Watch(Tween::LocalMoveZ(t, 1.0f, 0.3f).SetEase(Ease::OutBack));
    world.StepFrames(3);
    tween.Kill(/*complete=*/true);
    EXPECT_EQ(t.LocalPosition().z, 1.0f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(calls.complete, 1);
    EXPECT_EQ(calls.kill, 1);
    tween.Complete();
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(calls.complete, 1);
    EXPECT_EQ(t.LocalPosition().z, 1.0f);
}

TEST_F(TweenTest, CompletingACountUpBeforeItStartedStillDeliversTheTarget) {
    std::vector<int> steps;
    int completions = 0;
    const Tween count =
        Tween::Int(0, 120, 0.3f, [&](int v) { steps.push_back(v); }).OnComplete([&] { ++completions; });
    count.Kill(true);
    EXPECT_EQ(steps, std::vector<int>{120});
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompletingAYoyoEndsWhereItsLastCycleEnds) {
    Transform& evenLoops = Make("Even");
    Transform& endless = Make("Endless");
    const Tween swing = Tween::LocalMoveX(evenLoops, 1.0f, 0.3f).SetLoops(2, LoopType::Yoyo);
    world.StepFrames(5);
    ASSERT_GT(evenLoops.LocalPosition().x, 0.0f);
    swing.Complete();
    EXPECT_EQ(evenLoops.LocalPosition().x, 0.0f) << "two yoyo cycles end back at the start";

    const Tween pulse = Tween::LocalScale(endless, 1.2f, 0.3f).SetLoops(-1, LoopType::Yoyo);
    world.StepFrames(Frames(0.3f) + 4);  // on its way back
    pulse.Complete();
    EXPECT_EQ(endless.LocalScale(), Vector3(1.0f));
}

// ---- loops and delays ----

TEST_F(TweenTest, YoyoLoopGoesThereAndBack) {
    Transform& t = Make("Swing");
    Calls calls;
    calls.Watch(Tween::LocalMoveX(t, 1.0f, 0.3f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo));
    std::vector<float> xs;
    for (int i = 0; i < 2 * Frames(0.3f); ++i) {
        world.Step();
        xs.push_back(t.LocalPosition().x);
    }
    const std::size_t turn = Frames(0.3f) - 1;
    EXPECT_NEAR(xs[turn], 1.0f, 1e-4f);
    for (std::size_t i = 1; i <= turn; ++i) EXPECT_GT(xs[i], xs[i - 1]) << "out, frame " << i;
    for (std::size_t i = turn + 1; i < xs.size(); ++i) EXPECT_LT(xs[i], xs[i - 1]) << "back, frame " << i;
    EXPECT_EQ(xs.back(), 0.0f);
    EXPECT_EQ(calls.stepComplete, 2);
    EXPECT_EQ(calls.complete, 1);
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStart) {
    Transform& t = Make("Belt");
    const Tween tween = Tween::LocalMoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(3);
    world.StepFrames(Frames(0.5f) + Frames(0.25f));
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(tween.CompletedLoops(), 1);
    world.StepFrames(Frames(1.25f));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, EndlessLoopKeepsGoing) {
    Transform& t = Make("Label");
    Calls calls;
    const Tween tween = calls.Watch(Tween::LocalScale(t, 1.2f, 0.1f).SetLoops(-1, LoopType::Yoyo));
    world.StepFrames(600);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_NEAR(tween.CompletedLoops(), 100, 1);
    EXPECT_NEAR(calls.stepComplete, 100, 1);
    EXPECT_EQ(calls.complete, 0);
    EXPECT_GE(t.LocalScale().x, 1.0f);
    EXPECT_LE(t.LocalScale().x, 1.2f);
    EXPECT_NEAR(tween.Elapsed(), 10.0f, 1e-3f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndReadsItWhenTheDelayEnds) {
    Transform& t = Make("Late", Vector3(1.0f, 0.0f, 0.0f));
    const Tween tween =
        Tween::LocalMove(t, Vector3(3.0f, 0.0f, 0.0f), 0.3f).SetDelay(0.5f).SetEase(Ease::Linear);
    for (int i = 0; i < Frames(0.5f) - 1; ++i) {
        world.Step();
        ASSERT_EQ(t.LocalPosition(), Vector3(1.0f, 0.0f, 0.0f)) << "frame " << i;
    }
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    t.SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));  // moved by someone else during the delay
    world.StepFrames(2);
    EXPECT_GT(t.LocalPosition().x, 2.0f);
    EXPECT_LT(t.LocalPosition().x, 2.1f);
    world.StepFrames(Frames(0.3f) - 2);
    EXPECT_TRUE(tween.IsActive());
    world.Step();
    EXPECT_EQ(t.LocalPosition(), Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_FALSE(tween.IsActive());
}

// ---- time ----

TEST_F(TweenTest, TimeScaleZeroHoldsScaledTweensButNotUnscaledOnes) {
    Transform& game = Make("Game");
    Transform& menu = Make("Menu");
    const Tween scaled = Tween::LocalMoveX(game, 1.0f, 0.3f);
    const Tween unscaled = Tween::LocalMoveX(menu, 1.0f, 0.3f).SetUnscaledTime();
    world.StepFrames(3);
    const float held = game.LocalPosition().x;
    engine::Time::SetTimeScale(0.0f);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(game.LocalPosition().x, held);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(menu.LocalPosition().x, 1.0f);
    EXPECT_FALSE(unscaled.IsActive());
    engine::Time::SetTimeScale(1.0f);
    world.StepFrames(Frames(0.3f) - 3);
    EXPECT_EQ(game.LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, PauseHoldsATweenAndPlayResumesIt) {
    Transform& t = Make("Held");
    const Tween tween = Tween::LocalMoveX(t, 1.0f, 0.3f);
    world.StepFrames(5);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    const float held = t.LocalPosition().x;
    world.StepFrames(40);
    EXPECT_EQ(t.LocalPosition().x, held);
    tween.Play();
    world.StepFrames(Frames(0.3f) - 5);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, ATweenStartedInAComponentUpdateAdvancesInThatFrame) {
    struct Starter : engine::Component {
        Tween started;
        void Update() override {
            if (!started.IsActive() && engine::Time::frameCount() == 1)
                started = Tween::LocalMoveX(transform(), 1.0f, 0.5f);
        }
    };
    engine::GameObject* go = engine::GameObject::Create("Starter");
    auto* starter = go->AddComponent<Starter>();
    world.Step();
    EXPECT_TRUE(starter->started.IsActive());
    EXPECT_GT(go->transform().LocalPosition().x, 0.0f);
    EXPECT_NEAR(starter->started.Elapsed(), kFrame, 1e-6f);
}

// ---- targets ----

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
    engine::GameObject* bus = engine::GameObject::Create("Bus");
    Transform& body = bus->transform();
    Calls moveCalls;
    const Tween move = moveCalls.Watch(Tween::LocalMove(body, Vector3(5.0f), 0.5f));
    // A value tween whose setter reaches into the object, tied to it.
    Calls valueCalls;
    int writes = 0;
    const Tween value = valueCalls.Watch(Tween::Float(0.0f, 1.0f, 0.5f, [&body, &writes](float v) {
                                             body.SetLocalScale(Vector3(v));
                                             ++writes;
                                         }).SetTarget(bus));
    world.StepFrames(5);
    const int writesBefore = writes;

    engine::Destroy(bus);
    world.StepFrames(Frames(0.5f));  // the object's memory is gone after the first of these
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(writes, writesBefore);
    for (const Calls* calls : {&moveCalls, &valueCalls}) {
        EXPECT_EQ(calls->update, 5);
        EXPECT_EQ(calls->complete, 0);
        EXPECT_EQ(calls->kill, 0);
    }
    EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 0u);
}

TEST_F(TweenTest, ATweenDiesEvenWhenItsTargetIsFreedAtOnce) {
    engine::GameObject* go = engine::GameObject::Create("Icon");
    const Tween shrink = Tween::LocalScale(go->transform(), 0.0f, 0.3f).OnComplete([] { FAIL(); });
    world.Step();
    engine::DestroyImmediate(go);
    world.StepFrames(Frames(0.3f));
    EXPECT_FALSE(shrink.IsActive());
}

TEST_F(TweenTest, KillByTargetEndsEveryTweenOfThatTargetOnly) {
    engine::GameObject* label = engine::GameObject::Create("Label");
    Transform& other = Make("Other");
    struct Text : engine::Component {};
    auto* text = label->AddComponent<Text>();
    Calls scaleCalls;
    scaleCalls.Watch(Tween::LocalScale(label->transform(), 1.2f, 0.3f).SetLoops(-1, LoopType::Yoyo));
    Calls colourCalls;
    colourCalls.Watch(
        Tween::Float(0.0f, 1.0f, 0.3f, [](float) {}).SetLoops(-1, LoopType::Yoyo).SetTarget(text));
    const Tween unrelated = Tween::LocalMoveX(other, 1.0f, 0.3f);
    world.StepFrames(3);

    EXPECT_EQ(Tween::Kill(&label->transform()), 1);
    EXPECT_EQ(scaleCalls.kill, 1);
    EXPECT_EQ(Tween::Kill(label, /*complete=*/true), 1) << "an object reaches its components' tweens";
    EXPECT_EQ(colourCalls.complete, 1);
    EXPECT_EQ(Tween::Kill(engine::Ref<engine::GameObject>(label)), 0);
    EXPECT_TRUE(unrelated.IsActive());
    EXPECT_EQ(Tween::KillAll(), 1);
    EXPECT_FALSE(unrelated.IsActive());
}

// ---- callbacks that kill and start tweens ----

TEST_F(TweenTest, KillingATweenFromItsOwnCallbacksIsSafe) {
    Transform& t = Make("Self");
    Tween fromUpdate;
    int updates = 0;
    bool completed = false;
    fromUpdate = Tween::LocalMoveX(t, 1.0f, 0.3f)
                     .OnUpdate([&] {
                         ++updates;
                         fromUpdate.Kill();
                     })
                     .OnComplete([&] { completed = true; });

    Tween fromComplete;
    int completions = 0;
    fromComplete = Tween::LocalMoveY(t, 1.0f, 0.1f).OnComplete([&] {
        ++completions;
        fromComplete.Kill(true);
        fromComplete.Kill();
    });

    Tween completesItself;
    int selfCompletions = 0;
    completesItself =
        Tween::LocalMoveZ(t, 1.0f, 0.3f).OnUpdate([&] { completesItself.Kill(true); }).OnComplete([&] {
            ++selfCompletions;
        });

    Tween fromStep;
    int steps = 0;
    fromStep = Tween::Int(0, 10, 0.3f, [&](int) {
        ++steps;
        fromStep.Kill();
    });

    world.StepFrames(Frames(0.3f) + 2);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(selfCompletions, 1);
    EXPECT_EQ(t.LocalPosition().z, 1.0f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillOtherTweensAndStartNewOnes) {
    Transform& t = Make("Chain");
    Tween victim;
    Tween next;
    // Made before the victim, so it runs before it in every frame.
    Tween::LocalMoveX(t, 1.0f, 0.1f).OnComplete([&] {
        victim.Kill();
        next = Tween::LocalMoveX(t, 0.0f, 0.1f);
    });
    int victimUpdates = 0;
    victim = Tween::LocalMoveY(t, 5.0f, 1.0f).OnUpdate([&] { ++victimUpdates; });
    world.StepFrames(Frames(0.1f));
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(victimUpdates, Frames(0.1f) - 1) << "killed before its step in the completing frame";
    ASSERT_TRUE(next.IsActive());
    EXPECT_EQ(next.Elapsed(), 0.0f) << "a tween made by a callback starts in the next frame";
    world.StepFrames(Frames(0.1f));
    EXPECT_EQ(t.LocalPosition().x, 0.0f);
}

TEST_F(TweenTest, ACallbackMayReplaceItselfWhileItRuns) {
    Transform& t = Make("Swap");
    std::vector<int> seen;
    Tween tween;
    tween = Tween::LocalMoveX(t, 1.0f, 0.3f).OnUpdate([&] {
        seen.push_back(1);
        tween.OnUpdate([&] { seen.push_back(2); });
    });
    world.StepFrames(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));

    Tween clears;
    int runs = 0;
    clears = Tween::LocalMoveY(t, 1.0f, 0.3f).OnUpdate([&] {
        ++runs;
        clears.OnUpdate(nullptr);
    });
    world.StepFrames(3);
    EXPECT_EQ(runs, 1) << "cleared from inside itself, it stays cleared";
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
    engine::LogCapture capture;
    Transform& t = Make("Faulty");
    const Tween faulty =
        Tween::Float(0.0f, 1.0f, 0.3f, [](float) { throw std::runtime_error("setter broke"); });
    const Tween healthy = Tween::LocalMoveX(t, 1.0f, 0.3f);
    world.Step();
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "setter broke"));
    EXPECT_FALSE(faulty.IsActive());
    EXPECT_TRUE(healthy.IsActive());
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
}

// ---- handles ----

TEST_F(TweenTest, HandlesOfEndedTweensStayInactiveAfterTheirSlotIsReused) {
    Transform& t = Make("Reuse");
    const Tween first = Tween::LocalMoveX(t, 1.0f, 0.1f);
    first.Kill();
    world.Step();  // the slot is free again
    const Tween second = Tween::LocalMoveY(t, 1.0f, 0.3f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first == second);

    first.Kill();
    first.Pause();
    first.SetLoops(-1);
    EXPECT_TRUE(second.IsPlaying()) << "an old handle reaches nothing";
    world.StepFrames(Frames(0.3f));
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(Tween().IsActive());
    EXPECT_EQ(Tween().Elapsed(), 0.0f);
}

TEST_F(TweenTest, ManyTweensGrowTheTableOnceAndReuseIt) {
    Transform& t = Make("Crowd");
    std::vector<Tween> tweens;
    const std::size_t many = engine::TweenSystem::kInitialCapacity + 10;
    for (std::size_t i = 0; i < many; ++i) tweens.push_back(Tween::Float(0.0f, 1.0f, 0.1f, [](float) {}));
    const std::size_t capacity = engine::TweenSystem::Current().Capacity();
    EXPECT_GE(capacity, many);
    world.StepFrames(Frames(0.1f));
    EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 0u);
    for (std::size_t i = 0; i < many; ++i) Tween::LocalMoveX(t, 1.0f, 0.1f);
    EXPECT_EQ(engine::TweenSystem::Current().Capacity(), capacity);
    for (const Tween& old : tweens) EXPECT_FALSE(old.IsActive());
}

}  // namespace

// The system belongs to one World: a second World starts with none of the first one's tweens.
TEST(TweenWorlds, TweensEndWithTheirWorld) {
    auto captured = std::make_shared<int>(0);
    Tween fromFirst;
    {
        engine::World first;
        engine::GameObject* go = engine::GameObject::Create("Old");
        fromFirst = Tween::LocalMoveX(go->transform(), 1.0f, 1.0f).OnUpdate([captured] { ++*captured; });
        first.StepFrames(2);
        ASSERT_EQ(captured.use_count(), 2);
    }
    EXPECT_EQ(engine::TweenSystem::Find(), nullptr);
    EXPECT_EQ(captured.use_count(), 1) << "the world's teardown let go of every callback";

    engine::World second;
    engine::GameObject* go = engine::GameObject::Create("New");
    const Tween fresh = Tween::LocalMoveX(go->transform(), 1.0f, 1.0f);
    EXPECT_FALSE(fromFirst.IsActive()) << "a handle from the old world never names a new tween";
    EXPECT_TRUE(fresh.IsActive());
    second.StepFrames(5);
    EXPECT_EQ(*captured, 2);
    EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 1u);
}

}  // namespace tweentest
