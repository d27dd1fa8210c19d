#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/World.h"

namespace engine {
namespace {

// Every test seeds explicitly and leaves the generator where the next test cannot tell.
class RandomTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    void SetUp() override { m_Saved = Random::GetState(); }
    void TearDown() override { Random::SetState(m_Saved); }

private:
    Random::State m_Saved;
};

std::uint32_t InverseOdd(std::uint32_t odd) {
    std::uint32_t inverse = odd;  // Newton's iteration doubles the correct low bits each step.
    for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
    return inverse;
}

// A state whose next output is exactly `output`: xoshiro128** outputs rotl(s1 * 5, 7) * 9.
Random::State StateProducing(std::uint32_t output) {
    const std::uint32_t rotated = output * InverseOdd(9u);
    const std::uint32_t timesFive = (rotated >> 7) | (rotated << 25);
    return Random::State{{0x12345678u, timesFive * InverseOdd(5u), 0x9ABCDEF0u, 0x0F1E2D3Cu}};
}

std::vector<float> MixedDraws(int count) {
    std::vector<float> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(static_cast<float>(Random::Range(-50, 50)));
        draws.push_back(Random::Range(-1.0f, 3.0f));
        draws.push_back(Random::Value());
        draws.push_back(Random::InsideUnitSphere().x);
    }
    return draws;
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    Random::InitState(1234);
    const std::vector<float> first = MixedDraws(200);
    Random::InitState(1234);
    EXPECT_EQ(MixedDraws(200), first);
    Random::InitState(1235);
    EXPECT_NE(MixedDraws(200), first);
}

TEST_F(RandomTest, GeneratorIsStandardXoshiro128StarStar) {
    // Outputs of the published algorithm from the state {1, 2, 3, 4}, worked by hand.
    Random::SetState(Random::State{{1u, 2u, 3u, 4u}});
    EXPECT_EQ(Random::NextUInt(), 11520u);
    EXPECT_EQ(Random::NextUInt(), 0u);
    EXPECT_EQ(Random::GetState(), (Random::State{{12295u, 1029u, 1029u, 25165824u}}));
    EXPECT_EQ(Random::NextUInt(), 5927040u);
}

TEST_F(RandomTest, SavedStateRestoresTheSequence) {
    Random::InitState(77);
    MixedDraws(5);
    const Random::State saved = Random::GetState();
    const std::vector<float> expected = MixedDraws(50);
    Random::SetState(saved);
    EXPECT_EQ(MixedDraws(50), expected);
}

TEST_F(RandomTest, AllZeroStateDoesNotStick) {
    Random::SetState(Random::State{});
    EXPECT_NE(Random::GetState(), Random::State{});
    std::uint32_t combined = 0;
    for (int i = 0; i < 8; ++i) combined |= Random::NextUInt();
    EXPECT_NE(combined, 0u);
}

TEST_F(RandomTest, IntegerRangeExcludesUpperBoundAndCoversEveryValue) {
    Random::InitState(5);
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {{0, 7}, {-3, 3}, {10, 12}, {0, 1}};
    for (const Case& c : cases) {
        const int span = c.max - c.min;
        std::vector<int> counts(static_cast<std::size_t>(span), 0);
        const int draws = 2000 * span;
        for (int i = 0; i < draws; ++i) {
            const int value = Random::Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            ++counts[static_cast<std::size_t>(value - c.min)];
        }
        for (int count : counts) {
            EXPECT_GT(count, 2000 * 85 / 100) << c.min << ".." << c.max;
            EXPECT_LT(count, 2000 * 115 / 100) << c.min << ".." << c.max;
        }
    }
}

TEST_F(RandomTest, IntegerRangeEmptyAndExtremeBounds) {
    Random::InitState(9);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LT(Random::Range(kMin, kMax), kMax);
        ASSERT_EQ(Random::Range(kMax - 1, kMax), kMax - 1);
    }
}

TEST_F(RandomTest, IntegerRangeHasNoModuloBias) {
    // A span of 3 * 2^30: taking the raw output modulo the span would put half of all draws in
    // the lowest third.
    Random::InitState(11);
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kThird = std::int64_t{1} << 30;
    const int max = static_cast<int>(kMin + 3 * kThird);
    int low = 0;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        if (static_cast<std::int64_t>(Random::Range(kMin, max)) - kMin < kThird) ++low;
    }
    EXPECT_NEAR(static_cast<double>(low) / draws, 1.0 / 3.0, 0.02);
}

TEST_F(RandomTest, ValueMappingReachesBothEndsAndIsMonotonic) {
    EXPECT_EQ(Random::UnitFromBits(0u), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_NEAR(Random::UnitFromBits(0x80000000u), 0.5f, 1e-6f);
    float previous = 0.0f;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x00F00F01ull) {
        const float value = Random::UnitFromBits(static_cast<std::uint32_t>(bits));
        ASSERT_GE(value, previous);
        ASSERT_LE(value, 1.0f);
        previous = value;
    }
}

TEST_F(RandomTest, FloatRangeIncludesBothBoundsAtTheGeneratorsExtremes) {
    Random::SetState(StateProducing(0xFFFFFFFFu));
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 5.0f);
    Random::SetState(StateProducing(0u));
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 2.0f);
    Random::SetState(StateProducing(0xFFFFFFFFu));
    EXPECT_EQ(Random::Value(), 1.0f);
    Random::SetState(StateProducing(0xFFFFFFFFu));
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    Random::SetState(StateProducing(0u));
    EXPECT_EQ(Random::Range(0.7f, 0.1f), 0.7f);
}

TEST_F(RandomTest, FloatRangeStaysWithinBoundsInEitherOrder) {
    Random::InitState(3);
    struct Case {
        float a;
        float b;
    };
    const float big = std::numeric_limits<float>::max();
    const Case cases[] = {{2.0f, 5.0f}, {5.0f, 2.0f}, {-1.0f, 1.0f}, {0.1f, 0.3f}, {-big, big}, {3.0f, 3.0f}};
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b);
        const float hi = std::max(c.a, c.b);
        float seenLo = hi;
        float seenHi = lo;
        for (int i = 0; i < 5000; ++i) {
            const float value = Random::Range(c.a, c.b);
            ASSERT_GE(value, lo);
            ASSERT_LE(value, hi);
            seenLo = std::min(seenLo, value);
            seenHi = std::max(seenHi, value);
        }
        // The draws spread over the whole range, not one corner of it.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
    }
    for (int i = 0; i < 5000; ++i) {
        const float value = Random::Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST_F(RandomTest, PointsInsideAndOnTheUnitSphereAndCircle) {
    Random::InitState(21);
    constexpr int kDraws = 20000;
    float sphereRadius = 0.0f;
    float circleRadius = 0.0f;
    Vector3 onSphereSum(0.0f);
    std::array<int, 8> octants{};
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f);
        sphereRadius += glm::length(p);
        ++octants[static_cast<std::size_t>((p.x > 0) + 2 * (p.y > 0) + 4 * (p.z > 0))];

        const Vector2 c = Random::InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f);
        circleRadius += glm::length(c);

        const Vector3 s = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
        onSphereSum += s;
    }
    // Uniform in the ball the mean radius is 3/4, in the disc 2/3; at the centre or on the
    // surface it would be far off.
    EXPECT_NEAR(sphereRadius / kDraws, 0.75f, 0.01f);
    EXPECT_NEAR(circleRadius / kDraws, 2.0f / 3.0f, 0.01f);
    EXPECT_LT(glm::length(onSphereSum / static_cast<float>(kDraws)), 0.03f);
    constexpr double kPerOctant = kDraws / 8.0;
    for (int count : octants) EXPECT_NEAR(count, kPerOctant, kPerOctant * 0.1);
}

}  // namespace
}  // namespace engine
