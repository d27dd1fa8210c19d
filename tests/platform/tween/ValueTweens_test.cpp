#include <gtest/gtest.h>

#include <vector>

#include "TweenTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/tween/Ease.h"

namespace tweentest {
namespace {

using engine::Color;
using engine::Ease;
using engine::Tween;
using engine::Vector3;

TEST_F(TweenTest, IntCountUpStepsOnceAFrameMonotonicallyAndEndsOnTheTarget) {
    std::vector<int> steps;
    int completions = 0;
    Tween::Int(0, 100, 0.5f, [&](int v) { steps.push_back(v); }).OnComplete([&] { ++completions; });
    world.StepFrames(Frames(0.5f) + 5);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(Frames(0.5f))) << "one value per step, as many haptics";
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1], steps[i]) << "step " << i;
    EXPECT_GT(steps.front(), 0);
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, IntCountDownWorksTheSameWay) {
    std::vector<int> steps;
    Tween::Int(250, 40, 0.3f, [&](int v) { steps.push_back(v); });
    world.StepFrames(Frames(0.3f));
    ASSERT_FALSE(steps.empty());
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i - 1], steps[i]);
    EXPECT_EQ(steps.back(), 40);
}

// Quarter-second frames make the interpolated values exact, so the rounding shows.
struct RoundingCase {
    int from;
    int to;
    std::vector<int> expected;
};

class IntRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(IntRounding, EachStepIsTheInterpolatedValueRoundedHalfToEven) {
    const RoundingCase& c = GetParam();
    engine::WorldConfig config;
    config.headlessFrameDelta = 0.25f;
    engine::World world(config);
    std::vector<int> steps;
    Tween::Int(c.from, c.to, 1.0f, [&](int v) { steps.push_back(v); }).SetEase(Ease::Linear);
    world.StepFrames(6);
    EXPECT_EQ(steps, c.expected);
}

INSTANTIATE_TEST_SUITE_P(ValueTweens, IntRounding,
                         ::testing::Values(RoundingCase{0, 1, {0, 0, 1, 1}},  // 0.5 -> 0
                                           RoundingCase{0, 5, {1, 2, 4, 5}},  // 2.5 -> 2
                                           RoundingCase{0, 6, {2, 3, 4, 6}},  // 1.5 -> 2, 4.5 -> 4
                                           RoundingCase{0, -6, {-2, -3, -4, -6}}));

TEST_F(TweenTest, GetterSetterTweensReadTheirStartWhenTheyStart) {
    float alpha = 0.2f;
    std::vector<float> written;
    Tween::Fade([&] { return alpha; },
                [&](float a) {
                    alpha = a;
                    written.push_back(a);
                },
                1.0f, 0.3f)
        .SetEase(Ease::Linear);
    alpha = 0.4f;  // changed before the tween's first step: that is its start
    world.Step();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written[0], 0.4f + 0.6f / 18.0f, 1e-5f);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenTest, VectorAndColourTweensInterpolateEveryChannel) {
    Vector3 v(0.0f);
    Color c = Color::white;
    Tween::Vector(Vector3(0.0f), Vector3(2.0f, -4.0f, 8.0f), 0.5f, [&](Vector3 value) {
        v = value;
    }).SetEase(Ease::Linear);
    Tween::Color([&] { return c; }, [&](Color value) { c = value; }, Color{1.0f, 0.0f, 0.5f, 0.0f}, 0.5f)
        .SetEase(Ease::Linear);
    world.StepFrames(Frames(0.25f));
    EXPECT_NEAR(v.y, -2.0f, 1e-4f);
    EXPECT_NEAR(c.g, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.75f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    world.StepFrames(Frames(0.25f));
    EXPECT_EQ(v, Vector3(2.0f, -4.0f, 8.0f));
    EXPECT_EQ(c, (Color{1.0f, 0.0f, 0.5f, 0.0f}));
}

// Stand-ins for interface elements: a group with an alpha, a picture with a colour.
class FakeGroup : public engine::Component {
public:
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float a) { m_Alpha = a; }

private:
    float m_Alpha = 1.0f;
};

class FakeImage : public engine::Component {
public:
    Color color() const { return m_Color; }
    void SetColor(Color c) { m_Color = c; }

private:
    Color m_Color{0.2f, 0.4f, 0.6f, 1.0f};
};

TEST_F(TweenTest, FadeDrivesAlphaOrTheColoursAlphaOfAnElement) {
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    auto* group = panel->AddComponent<FakeGroup>();
    auto* image = panel->AddComponent<FakeImage>();
    Tween::Fade(group, 0.0f, 0.3f);
    Tween::Fade(image, 0.0f, 0.3f);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0.0f})) << "only the alpha channel fades";

    Tween::Color(image, Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.3f);
    world.StepFrames(Frames(0.3f));
    EXPECT_EQ(image->color(), Color::white);
}

TEST_F(TweenTest, AFadeDiesWithItsElement) {
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    auto* group = panel->AddComponent<FakeGroup>();
    bool killed = false;
    const Tween fade = Tween::Fade(group, 0.0f, 0.5f).OnKill([&] { killed = true; });
    world.StepFrames(5);
    engine::Destroy(group);
    world.Step();
    EXPECT_FALSE(fade.IsActive());
    world.StepFrames(Frames(0.5f));
    EXPECT_FALSE(killed) << "no callback once the target is gone";
}

TEST_F(TweenTest, AMissingTargetGivesAnInactiveHandleAndAWarning) {
    engine::LogCapture capture;
    engine::GameObject* go = engine::GameObject::Create("Gone");
    const engine::Ref<engine::Transform> gone(&go->transform());
    engine::Destroy(go);
    const Tween tween = Tween::LocalScale(gone, 1.0f, 0.3f).OnComplete([] { FAIL() << "never runs"; });
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Tween skipped"));
    FakeGroup* none = nullptr;
    EXPECT_FALSE(Tween::Fade(none, 0.0f, 0.3f).IsActive());
    world.StepFrames(30);
}

// ---- eases ----

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_EQ(engine::Easing::Evaluate(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(engine::Easing::Evaluate(ease, 1.0f), 1.0f) << e;
        EXPECT_EQ(engine::Easing::Evaluate(ease, -0.5f), 0.0f) << e;
        EXPECT_EQ(engine::Easing::Evaluate(ease, 1.5f), 1.0f) << e;
    }
}

TEST(Easing, ShapesAreWhereTheirNamesSay) {
    using engine::Easing::Evaluate;
    EXPECT_EQ(engine::Easing::Default, Ease::OutQuad);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutBounce, 1.0f / 2.75f), 1.0f) << "the first bounce touches the end";
}

}  // namespace
}  // namespace tweentest
