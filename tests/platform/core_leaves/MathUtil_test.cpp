#include "platform/core/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();

// Difference of two angles in degrees, folded into [0, 180].
float AngleDistance(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// Largest distance between where the two rotations send the unit axes: far more sensitive than
// Angle(), which reads anything under a fraction of a degree as 0.
float RotationError(const Quaternion& a, const Quaternion& b) {
    float worst = 0.0f;
    for (const Vector3 axis :
         {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)}) {
        worst = std::max(worst, glm::length(Quat::Rotate(a, axis) - Quat::Rotate(b, axis)));
    }
    return worst;
}

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(MathfRound, RoundsHalfToEven) {
    struct Case {
        float input;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        {2.4999f, 2},
        {2.5001f, 3},
        {-2.5001f, -3},
        {0.0f, 0},
        {7.0f, 7},
        {-7.0f, -7},
        {0.49999997f, 0},
        {8388607.5f, 8388608},
        {16777216.0f, 16777216},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.input), c.expected) << "input " << c.input;
        EXPECT_EQ(Mathf::Round(c.input), static_cast<float>(c.expected)) << "input " << c.input;
    }
}

TEST(MathfRound, IntegerConversionsSaturateInsteadOfOverflowing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(2147483648.0f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-2147483648.0f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(nan), 0);
    EXPECT_EQ(Mathf::CeilToInt(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(nan), 0);
}

TEST(MathfRound, CeilAndFloor) {
    struct Case {
        float input;
        int ceil;
        int floor;
    };
    const Case cases[] = {{1.2f, 2, 1}, {-1.2f, -1, -2}, {3.0f, 3, 3}, {-0.5f, 0, -1}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::CeilToInt(c.input), c.ceil) << c.input;
        EXPECT_EQ(Mathf::FloorToInt(c.input), c.floor) << c.input;
    }
}

TEST(MathfApproximately, RelativeForOrdinaryValuesAndDenormalSizedNearZero) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0000001f, true},
        {1.0f, 1.00001f, false},
        {-1.0f, -1.0000001f, true},
        {-1.0f, 1.0f, false},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false},
        {1e30f, 1.0000005e30f, true},
        {1e30f, 1.00001e30f, false},
        {0.0f, 0.0f, true},
        {0.0f, -0.0f, true},
        {0.0f, kDenormMin * 7.0f, true},
        {0.0f, kDenormMin * 8.0f, false},
        {0.0f, 1e-40f, false},
        {0.0f, 1e-7f, false},
        {1e-30f, 1.0000001e-30f, true},
        {1e-30f, 1.001e-30f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
}

TEST(MathfLerp, ClampsTUnlessUnclamped) {
    struct Case {
        float a;
        float b;
        float t;
        float clamped;
        float unclamped;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 0.25f, 2.5f, 2.5f},  {0.0f, 10.0f, -0.5f, 0.0f, -5.0f},
        {0.0f, 10.0f, 1.5f, 10.0f, 15.0f}, {10.0f, 0.0f, 2.0f, 0.0f, -10.0f},
        {-4.0f, 4.0f, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.clamped) << c.t;
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.unclamped) << c.t;
    }
    const Vector3 a(0.0f, 0.0f, 0.0f);
    const Vector3 b(2.0f, 4.0f, -6.0f);
    ExpectNear(b, Mathf::Lerp(a, b, 3.0f), 0.0f);
    ExpectNear(a, Mathf::Lerp(a, b, -3.0f), 0.0f);
    ExpectNear(Vector3(1.0f, 2.0f, -3.0f), Mathf::Lerp(a, b, 0.5f), 1e-6f);
    ExpectNear(Vector3(4.0f, 8.0f, -12.0f), Mathf::LerpUnclamped(a, b, 2.0f), 1e-6f);
}

TEST(MathfLerp, InverseLerpClampsAndHandlesEqualBounds) {
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 2.0f), 0.0f);
}

TEST(MathfMoveTowards, StepsByAtMostMaxDeltaAndLandsOnTarget) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(10.0f, 10.0f, 3.0f), 10.0f);

    ExpectNear(Vector3(3.0f, 0.0f, 0.0f), Mathf::MoveTowards(Vector3(0.0f), Vector3(10.0f, 0.0f, 0.0f), 3.0f),
               1e-6f);
    ExpectNear(Vector3(0.6f, 0.8f, 0.0f), Mathf::MoveTowards(Vector3(0.0f), Vector3(3.0f, 4.0f, 0.0f), 1.0f),
               1e-6f);
    const Vector3 target(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(Vector3(0.9f, 1.0f, 1.0f), target, 0.5f), target);
    EXPECT_EQ(Mathf::MoveTowards(target, target, 0.0f), target);
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershootFromEitherSide) {
    struct Case {
        float start;
        float target;
        float smoothTime;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 0.3f}, {20.0f, 10.0f, 0.3f}, {-5.0f, 5.0f, 0.05f}, {0.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        float current = c.start;
        float velocity = 0.0f;
        const float direction = Mathf::Sign(c.target - c.start);
        float previous = current;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            current =
                Mathf::SmoothDamp(current, c.target, velocity, c.smoothTime, Mathf::Infinity, 1.0f / 60.0f);
            ASSERT_GE((c.target - current) * direction, 0.0f) << "overshoot at frame " << frame;
            ASSERT_GE((current - previous) * direction, 0.0f) << "moved backwards at frame " << frame;
            previous = current;
        }
        EXPECT_NEAR(current, c.target, 1e-3f);
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
}

TEST(MathfSmoothDamp, LargeStepStopsExactlyOnTarget) {
    float velocity = 0.0f;
    const float result = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.1f, Mathf::Infinity, 1.0f);
    EXPECT_LE(result, 10.0f);
    velocity = 50.0f;
    const float fromFast = Mathf::SmoothDamp(9.0f, 10.0f, velocity, 0.1f, Mathf::Infinity, 0.5f);
    EXPECT_EQ(fromFast, 10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, MaxSpeedLimitsTravel) {
    float current = 0.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        current = Mathf::SmoothDamp(current, 100.0f, velocity, 0.5f, 2.0f, 1.0f / 60.0f);
    }
    EXPECT_GT(current, 0.5f);
    EXPECT_LE(current, 2.0f);
}

TEST(MathfSmoothDamp, ZeroDeltaTimeOnTargetStaysFinite) {
    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.2f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_TRUE(std::isfinite(velocity));
    Vector3 velocity3(0.0f);
    const Vector3 p(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Mathf::SmoothDamp(p, p, velocity3, 0.2f, Mathf::Infinity, 0.0f), p);
    EXPECT_TRUE(std::isfinite(velocity3.x) && std::isfinite(velocity3.y) && std::isfinite(velocity3.z));
}

TEST(MathfSmoothDamp, VectorFormConvergesWithoutPassingTarget) {
    const Vector3 target(4.0f, -2.0f, 7.0f);
    Vector3 current(0.0f);
    Vector3 velocity(0.0f);
    for (int frame = 0; frame < 60 * 10; ++frame) {
        current = Mathf::SmoothDamp(current, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_GE(glm::dot(target - current, target), 0.0f) << "passed the target at frame " << frame;
    }
    ExpectNear(target, current, 1e-3f);
    // Rushing at the target along the line to it: stops on it instead of passing it.
    const Vector3 direction = glm::normalize(target);
    velocity = direction * 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(target - direction * 0.1f, target, velocity, 0.1f, Mathf::Infinity, 1.0f),
              target);
    EXPECT_EQ(velocity, Vector3(0.0f));
}

TEST(MathfMisc, SignRepeatAndPingPong) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(2.5f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);

    struct Case {
        float t;
        float length;
        float repeat;
        float pingPong;
    };
    const Case cases[] = {
        {7.0f, 3.0f, 1.0f, 1.0f},  {-1.0f, 3.0f, 2.0f, 1.0f}, {4.0f, 3.0f, 1.0f, 2.0f},
        {6.0f, 3.0f, 0.0f, 0.0f},  {1.5f, 3.0f, 1.5f, 1.5f},  {5.0f, 0.0f, 0.0f, 0.0f},
        {5.0f, -2.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-6f) << c.t << " / " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-6f) << c.t << " / " << c.length;
    }
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, 3.14159265f, 1e-6f);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::Deg2Rad, 1.0f, 1e-6f);
    EXPECT_EQ(Mathf::Epsilon, kDenormMin);
}

TEST(ColorTest, FromHexParsesBothFormsAndFallsBackOtherwise) {
    const Color fallback{0.1f, 0.2f, 0.3f, 0.4f};
    bool ok = false;
    EXPECT_EQ(Color::FromHex("#FF0000", fallback, &ok), (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(ok);
    const Color withAlpha = Color::FromHex("#00ff0080", fallback, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(withAlpha.g, 1.0f);
    EXPECT_FLOAT_EQ(withAlpha.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(Color::FromHex("#FFEB04", fallback).g, 235.0f / 255.0f);

    const char* bad[] = {"FF0000", "#FF00", "#GG0000", "#FF000000FF", "", "#", "#FF00000", "#12345z78"};
    for (const char* text : bad) {
        ok = true;
        EXPECT_EQ(Color::FromHex(text, fallback, &ok), fallback) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(ColorTest, LerpClampsAndConstantsHaveTheirValues) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, -1.0f), Color::black);
    EXPECT_EQ(Color::Lerp(Color::clear, Color::white, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Color{}, Color::white);
    EXPECT_EQ(Color::black, (Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Color::clear.a, 0.0f);
}

TEST(QuatEuler, ComposesZThenXThenY) {
    const Vector3 axisX(1.0f, 0.0f, 0.0f);
    const Vector3 axisY(0.0f, 1.0f, 0.0f);
    const Vector3 axisZ(0.0f, 0.0f, 1.0f);
    const Quaternion q = Quat::Euler(30.0f, 50.0f, 70.0f);
    const Quaternion expected =
        Quat::AngleAxis(50.0f, axisY) * Quat::AngleAxis(30.0f, axisX) * Quat::AngleAxis(70.0f, axisZ);
    EXPECT_LT(RotationError(q, expected), 1e-5f);
    EXPECT_GT(RotationError(q, Quat::AngleAxis(70.0f, axisZ) * Quat::AngleAxis(30.0f, axisX) *
                                   Quat::AngleAxis(50.0f, axisY)),
              0.1f);

    ExpectNear(axisX, Quat::Rotate(Quat::Euler(0.0f, 90.0f, 0.0f), axisZ), 1e-6f);
    ExpectNear(-axisY, Quat::Rotate(Quat::Euler(90.0f, 0.0f, 0.0f), axisZ), 1e-6f);
    ExpectNear(axisY, Quat::Rotate(Quat::Euler(0.0f, 0.0f, 90.0f), axisX), 1e-6f);
    // Roll first, then pitch, then yaw: +X rolls to +Y, pitches to +Z, yaws to +X.
    ExpectNear(axisX, Quat::Rotate(Quat::Euler(90.0f, 90.0f, 90.0f), axisX), 1e-5f);
    EXPECT_EQ(Quat::Euler(Vector3(10.0f, 20.0f, 30.0f)), Quat::Euler(10.0f, 20.0f, 30.0f));
}

TEST(QuatEuler, EulerAnglesRoundTripsNonDegenerateAngles) {
    const Vector3 cases[] = {
        {0.0f, 0.0f, 0.0f},      {10.0f, 20.0f, 30.0f},     {45.0f, 0.0f, 0.0f},   {0.0f, 90.0f, 0.0f},
        {0.0f, 0.0f, 90.0f},     {0.0f, 180.0f, 0.0f},      {0.0f, 0.0f, 270.0f},  {-30.0f, -45.0f, -60.0f},
        {80.0f, 350.0f, 10.0f},  {300.0f, 200.0f, 100.0f},  {89.0f, 45.0f, 45.0f}, {271.0f, 10.0f, 359.0f},
        {5.0f, 719.0f, -725.0f}, {0.001f, 0.002f, 359.99f},
    };
    for (const Vector3& degrees : cases) {
        const Vector3 back = Quat::EulerAngles(Quat::Euler(degrees));
        EXPECT_LT(AngleDistance(back.x, degrees.x), 2e-3f)
            << degrees.x << " " << degrees.y << " " << degrees.z;
        EXPECT_LT(AngleDistance(back.y, degrees.y), 2e-3f)
            << degrees.x << " " << degrees.y << " " << degrees.z;
        EXPECT_LT(AngleDistance(back.z, degrees.z), 2e-3f)
            << degrees.x << " " << degrees.y << " " << degrees.z;
    }
}

TEST(QuatEuler, EveryRotationComesBackAsTheSameRotationInRange) {
    for (float x = -180.0f; x <= 180.0f; x += 30.0f) {
        for (float y = -180.0f; y <= 180.0f; y += 45.0f) {
            for (float z = -180.0f; z <= 180.0f; z += 60.0f) {
                const Quaternion q = Quat::Euler(x, y, z);
                const Vector3 angles = Quat::EulerAngles(q);
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(angles[i], 0.0f);
                    ASSERT_LT(angles[i], 360.0f);
                }
                ASSERT_LT(RotationError(Quat::Euler(angles), q), 1e-4f) << x << " " << y << " " << z;
            }
        }
    }
    // Pitch straight up or down: yaw and roll share an axis, the rotation still round-trips.
    for (const Vector3& degrees : {Vector3(90.0f, 30.0f, 20.0f), Vector3(-90.0f, 10.0f, 40.0f)}) {
        const Quaternion q = Quat::Euler(degrees);
        EXPECT_LT(RotationError(Quat::Euler(Quat::EulerAngles(q)), q), 1e-4f);
    }
}

TEST(QuatZero, ZeroQuaternionActsAsIdentity) {
    const Quaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    const Quaternion target = Quat::Euler(0.0f, 90.0f, 0.0f);
    const Vector3 v(1.0f, 2.0f, 3.0f);

    EXPECT_EQ(Quat::Normalized(zero), Quat::Identity());
    ExpectNear(Vector3(0.0f), Quat::EulerAngles(zero), 0.0f);
    EXPECT_EQ(Quat::Angle(zero, Quat::Identity()), 0.0f);
    EXPECT_NEAR(Quat::Angle(zero, target), 90.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(zero, target, 0.5f), Quat::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(target, zero, 1.0f), Quat::Identity()), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(zero, target, 10.0f), Quat::Euler(0.0f, 10.0f, 0.0f)), 0.0f,
                1e-2f);
    EXPECT_EQ(Quat::Rotate(zero, v), v);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Quat::Normalized(Quaternion(nan, 0.0f, 0.0f, 0.0f)), Quat::Identity());
    const Quaternion scaled = Quat::Normalized(Quaternion(2.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(scaled.w, 1.0f);
}

TEST(QuatLookRotation, PointsForwardAlongZAndKeepsUp) {
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 forwards[] = {
        {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {3.0f, -1.0f, 2.0f}, {0.0f, 0.5f, 1.0f}};
    for (const Vector3& forward : forwards) {
        const Quaternion q = Quat::LookRotation(forward, up);
        ExpectNear(glm::normalize(forward), Quat::Rotate(q, Vector3(0.0f, 0.0f, 1.0f)), 1e-5f);
        const Vector3 rotatedUp = Quat::Rotate(q, up);
        EXPECT_GT(rotatedUp.y, 0.0f);
        EXPECT_NEAR(glm::dot(rotatedUp, glm::normalize(forward)), 0.0f, 1e-5f);
        // +X stays level: the camera is not rolled.
        EXPECT_NEAR(Quat::Rotate(q, Vector3(1.0f, 0.0f, 0.0f)).y, 0.0f, 1e-5f);
    }
    EXPECT_NEAR(Quat::Angle(Quat::LookRotation(Vector3(1.0f, 0.0f, 0.0f)), Quat::Euler(0.0f, 90.0f, 0.0f)),
                0.0f, 1e-2f);
    EXPECT_EQ(Quat::LookRotation(Vector3(0.0f), up), Quat::Identity());
    ExpectNear(up, Quat::Rotate(Quat::LookRotation(up, up), Vector3(0.0f, 0.0f, 1.0f)), 1e-5f);
    ExpectNear(-up, Quat::Rotate(Quat::LookRotation(-up * 2.0f, up), Vector3(0.0f, 0.0f, 1.0f)), 1e-5f);
}

TEST(QuatInterpolation, AngleSlerpAndRotateTowards) {
    const Quaternion a = Quat::Identity();
    const Quaternion b = Quat::Euler(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(Quat::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(Quat::Angle(b, -b), 0.0f);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0.0f, 0.0f, 170.0f), Quat::Euler(0.0f, 0.0f, -170.0f)), 20.0f, 1e-2f);

    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 2.0f), b), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, -1.0f), a), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.25f), a), 22.5f, 1e-2f);
    // Shortest path even when the target is stored with the opposite sign.
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, -b, 0.5f), a), 45.0f, 1e-2f);

    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 10.0f), a), 10.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 100.0f), b), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(b, b, 5.0f), b), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
