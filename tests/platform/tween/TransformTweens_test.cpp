#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "TweenTestSupport.h"

namespace tweentest {
namespace {

using engine::Ease;
using engine::Quaternion;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ArrivalCase {
    const char* name;
    std::function<Tween(Transform&, float)> start;
    std::function<Vector3(const Transform&)> read;
    Vector3 target;
    float duration;
};

class Arrival : public TweenTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, ReachesItsTargetExactlyAtItsDurationAndNotBefore) {
    const ArrivalCase& c = GetParam();
    Transform& t = Make("Mover", Vector3(1.0f, 2.0f, 3.0f));
    const Tween tween = c.start(t, c.duration);
    const int frames = Frames(c.duration);

    world.StepFrames(frames - 1);
    EXPECT_NE(c.read(t), c.target) << "one frame before the end";
    EXPECT_TRUE(tween.IsActive());

    world.Step();
    EXPECT_EQ(c.read(t), c.target);
    EXPECT_FALSE(tween.IsActive());
    world.StepFrames(3);
    EXPECT_EQ(c.read(t), c.target) << "nothing moves it after it ended";
}

INSTANTIATE_TEST_SUITE_P(
    TransformTweens, Arrival,
    ::testing::Values(
        ArrivalCase{"LocalMove",
                    [](Transform& t, float d) { return Tween::LocalMove(t, Vector3(4.0f, -1.0f, 0.5f), d); },
                    [](const Transform& t) { return t.LocalPosition(); }, Vector3(4.0f, -1.0f, 0.5f), 0.3f},
        ArrivalCase{"Move",
                    [](Transform& t, float d) { return Tween::Move(t, Vector3(-2.0f, 7.0f, 9.0f), d); },
                    [](const Transform& t) { return t.LocalPosition(); }, Vector3(-2.0f, 7.0f, 9.0f), 0.5f},
        ArrivalCase{"LocalMoveZ", [](Transform& t, float d) { return Tween::LocalMoveZ(&t, 3.6f, d); },
                    [](const Transform& t) { return t.LocalPosition(); }, Vector3(1.0f, 2.0f, 3.6f), 0.3f},
        ArrivalCase{"LocalScaleUniform", [](Transform& t, float d) { return Tween::LocalScale(t, 0.0f, d); },
                    [](const Transform& t) { return t.LocalScale(); }, Vector3(0.0f), 1.0f},
        ArrivalCase{"LocalScaleOutBack",
                    [](Transform& t, float d) {
                        return Tween::LocalScale(engine::Ref<Transform>(&t), Vector3(1.7f, 1.0f, 1.35f), d)
                            .SetEase(Ease::OutBack);
                    },
                    [](const Transform& t) { return t.LocalScale(); }, Vector3(1.7f, 1.0f, 1.35f), 0.3f}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

TEST_F(TweenTest, WorldMoveLandsOnTheWorldPointUnderAMovedParent) {
    Transform& parent = Make("Parent", Vector3(10.0f, 0.0f, 0.0f));
    parent.SetLocalScale(Vector3(2.0f));
    parent.SetLocalEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    engine::GameObject* child = engine::GameObject::Create("Child", &parent);
    Tween::Move(child->transform(), Vector3(3.0f, 4.0f, 5.0f), 0.5f);
    world.StepFrames(Frames(0.5f));
    ExpectNear(child->transform().Position(), Vector3(3.0f, 4.0f, 5.0f));
}

TEST_F(TweenTest, OutBackOvershootsThenSettlesAndInBackWindsUpFirst) {
    Transform& out = Make("Out");
    Transform& in = Make("In");
    Tween::LocalMoveZ(out, 1.0f, 0.3f).SetEase(Ease::OutBack);
    Tween::LocalMoveZ(in, 1.0f, 0.3f).SetEase(Ease::InBack);
    std::vector<float> outZ;
    std::vector<float> inZ;
    for (int i = 0; i < Frames(0.3f); ++i) {
        world.Step();
        outZ.push_back(out.LocalPosition().z);
        inZ.push_back(in.LocalPosition().z);
    }
    const auto peak = std::max_element(outZ.begin(), outZ.end());
    EXPECT_GT(*peak, 1.05f) << "out-back passes its target";
    EXPECT_LT(peak - outZ.begin(), static_cast<std::ptrdiff_t>(outZ.size()) - 1) << "...before the end";
    EXPECT_EQ(outZ.back(), 1.0f);
    EXPECT_LT(*std::min_element(inZ.begin(), inZ.end()), -0.05f) << "in-back first moves away";
    EXPECT_EQ(inZ.back(), 1.0f);
}

TEST_F(TweenTest, AxisMovesChangeOnlyTheirAxisSoTwoAxesCanRunAtOnce) {
    Transform& t = Make("Door", Vector3(1.0f, 2.0f, 3.0f));
    Tween::LocalMoveX(t, 5.0f, 0.3f);
    Tween::LocalMoveY(t, -4.0f, 0.5f).SetEase(Ease::Linear);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(t.LocalPosition().x, 5.0f);
    EXPECT_NEAR(t.LocalPosition().y, 2.0f - 6.0f * 0.6f, 1e-4f);
    EXPECT_EQ(t.LocalPosition().z, 3.0f);
    world.StepFrames(Frames(0.2f));
    EXPECT_EQ(t.LocalPosition(), Vector3(5.0f, -4.0f, 3.0f));
}

TEST_F(TweenTest, ANewTweenOnAPropertyTakesOverFromWhereTheRunningOneGotTo) {
    Transform& arrow = Make("Arrow");
    Tween::LocalScale(arrow, 0.0f, 0.5f).SetEase(Ease::Linear);
    world.StepFrames(10);
    const float reached = arrow.LocalScale().x;
    ASSERT_LT(reached, 1.0f);
    Tween::LocalScale(arrow, 1.0f, 0.5f).SetEase(Ease::Linear);
    world.Step();
    // The shrink still runs first in this frame; the grow starts from what it left and writes last.
    const float shrunk = reached - 1.0f / 30.0f;
    EXPECT_NEAR(arrow.LocalScale().x, shrunk + (1.0f - shrunk) / 30.0f, 1e-5f);
    float previous = arrow.LocalScale().x;
    for (int i = 1; i < Frames(0.5f); ++i) {
        world.Step();
        EXPECT_GT(arrow.LocalScale().x, previous) << "the later tween wins every frame, frame " << i;
        previous = arrow.LocalScale().x;
    }
    EXPECT_EQ(arrow.LocalScale(), Vector3(1.0f));
}

TEST_F(TweenTest, RotationEndsOnTheEulerTargetAndTurnsTheShortWay) {
    Transform& t = Make("Spinner");
    t.SetLocalEulerAngles(Vector3(0.0f, 350.0f, 0.0f));
    Tween::LocalRotate(t, Vector3(0.0f, 10.0f, 0.0f), 0.5f).SetEase(Ease::Linear);
    world.StepFrames(Frames(0.25f));
    const float yaw = t.LocalEulerAngles().y;
    EXPECT_TRUE(yaw < 1.0f || yaw > 359.0f) << "half way is through 0, not 180: " << yaw;
    world.StepFrames(Frames(0.25f));
    EXPECT_LT(engine::Quat::Angle(t.LocalRotation(), engine::Quat::Euler(0.0f, 10.0f, 0.0f)), 1e-3f);

    Transform& world90 = Make("World");
    Tween::Rotate(world90, Vector3(0.0f, 0.0f, 90.0f), 0.3f);
    world.StepFrames(Frames(0.3f));
    EXPECT_LT(engine::Quat::Angle(world90.Rotation(), engine::Quat::Euler(0.0f, 0.0f, 90.0f)), 1e-3f);
}

// ---- punches ----

struct PunchCase {
    const char* name;
    float duration;
    int vibrato;
    float elasticity;
    bool swingsBack;  // passes the start on the way back
};

class Punch : public TweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(Punch, ScalePunchSwingsOutAndEndsExactlyAtTheStart) {
    const PunchCase& c = GetParam();
    Transform& label = Make("Label");
    const Vector3 start(1.0f, 1.5f, 1.0f);
    label.SetLocalScale(start);
    bool completed = false;
    Tween::PunchScale(label, Vector3(0.3f), c.duration, c.vibrato, c.elasticity).OnComplete([&] {
        completed = true;
    });
    float highest = 0.0f;
    float lowest = 0.0f;
    for (int i = 0; i < Frames(c.duration) - 1; ++i) {
        world.Step();
        const float offset = label.LocalScale().x - start.x;
        highest = std::max(highest, offset);
        lowest = std::min(lowest, offset);
        EXPECT_LE(offset, 0.3f + 1e-5f) << "never past the punch";
    }
    EXPECT_GT(highest, 0.15f);
    if (c.swingsBack) {
        EXPECT_LT(lowest, -0.05f);
    } else {
        EXPECT_GE(lowest, 0.0f);
    }
    EXPECT_FALSE(completed);
    world.Step();
    EXPECT_TRUE(completed);
    EXPECT_EQ(label.LocalScale(), start);
}

INSTANTIATE_TEST_SUITE_P(TransformTweens, Punch,
                         ::testing::Values(PunchCase{"ShortLabelPunch", 0.1f, 10, 1.0f, false},
                                           PunchCase{"LongElastic", 0.5f, 10, 1.0f, true},
                                           PunchCase{"LongStiff", 0.5f, 10, 0.0f, false}),
                         [](const ::testing::TestParamInfo<PunchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TweenTest, PositionAndRotationPunchesComeBackToTheStart) {
    Transform& t = Make("Shaken", Vector3(2.0f, 0.0f, -1.0f));
    t.SetLocalEulerAngles(Vector3(0.0f, 30.0f, 0.0f));
    const Quaternion startRotation = t.LocalRotation();
    Tween::PunchPosition(t, Vector3(0.0f, 1.0f, 0.0f), 0.5f, 8, 0.5f);
    Tween::PunchRotation(t, Vector3(0.0f, 0.0f, 20.0f), 0.5f);
    world.StepFrames(Frames(0.25f));
    EXPECT_NE(t.LocalPosition(), Vector3(2.0f, 0.0f, -1.0f));
    EXPECT_GT(engine::Quat::Angle(t.LocalRotation(), startRotation), 1.0f);
    world.StepFrames(Frames(0.25f));
    EXPECT_EQ(t.LocalPosition(), Vector3(2.0f, 0.0f, -1.0f));
    EXPECT_LT(engine::Quat::Angle(t.LocalRotation(), startRotation), 1e-3f);
}

// ---- paths ----

TEST_F(TweenTest, LinearPathVisitsThePointsInOrderAtAnEvenSpeed) {
    Transform& walker = Make("Passenger");
    const std::vector<Vector3> points{{0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f}};
    // Length 1 + 2 + 1 = 4 walked in 2 s: half a unit per 0.25 s.
    const Tween walk = Tween::LocalPath(walker, points, 2.0f).SetEase(Ease::Linear);
    std::vector<Vector3> trail{walker.LocalPosition()};
    for (int i = 0; i < Frames(2.0f); ++i) {
        world.Step();
        trail.push_back(walker.LocalPosition());
    }
    ExpectNear(trail[Frames(0.5f)], points[0]);
    ExpectNear(trail[Frames(1.5f)], points[1]);
    EXPECT_EQ(trail.back(), points[2]);
    EXPECT_FALSE(walk.IsActive());
    for (std::size_t i = 1; i < trail.size(); ++i)
        EXPECT_NEAR(glm::distance(trail[i - 1], trail[i]), 4.0f / 120.0f, 1e-4f) << "step " << i;
}

TEST_F(TweenTest, LookAheadTurnsTheObjectAlongEachSegment) {
    Transform& walker = Make("Passenger");
    const std::vector<Vector3> points{{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    Tween::LocalPath(walker, points, 1.5f).SetEase(Ease::Linear).SetLookAhead(0.001f);
    world.StepFrames(Frames(0.25f));
    ExpectNear(walker.Forward(), Vector3(0.0f, 0.0f, 1.0f), 1e-3f);
    world.StepFrames(Frames(0.5f));
    ExpectNear(walker.Forward(), Vector3(1.0f, 0.0f, 0.0f), 1e-3f);
    world.StepFrames(Frames(0.5f));
    ExpectNear(walker.Forward(), Vector3(0.0f, 0.0f, -1.0f), 1e-3f);
    world.StepFrames(Frames(0.25f));
    SCOPED_TRACE("still facing the way it arrived");
    ExpectNear(walker.Forward(), Vector3(0.0f, 0.0f, -1.0f), 1e-3f);
    EXPECT_EQ(walker.LocalPosition(), points.back());
}

TEST_F(TweenTest, PathStartsFromWhereTheObjectIsWhenItStartsAndStepsSeeTheNewPosition) {
    Transform& walker = Make("Passenger", Vector3(-1.0f, 0.0f, 0.0f));
    std::vector<Vector3> seen;
    Tween::LocalPath(walker, {Vector3(1.0f, 0.0f, 0.0f)}, 0.5f).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(walker.LocalPosition());
    });
    world.Step();
    ASSERT_EQ(seen.size(), 1u);
    ExpectNear(seen[0], Vector3(-1.0f + 2.0f / 30.0f, 0.0f, 0.0f));
}

TEST_F(TweenTest, CurvedPathPassesThroughItsPoints) {
    Transform& t = Make("Curve");
    const std::vector<Vector3> points{{1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f}};
    Tween::LocalPath(t, points, 1.0f, engine::PathType::CatmullRom, 20).SetEase(Ease::Linear);
    float closest = 1e9f;
    for (int i = 0; i < Frames(1.0f); ++i) {
        world.Step();
        closest = std::min(closest, glm::distance(t.LocalPosition(), points[0]));
    }
    EXPECT_LT(closest, 0.03f);
    EXPECT_EQ(t.LocalPosition(), points[1]);
}

}  // namespace
}  // namespace tweentest
