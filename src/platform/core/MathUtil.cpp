#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexByte(std::string_view text, float& channel) {
    const int high = HexDigit(text[0]);
    const int low = HexDigit(text[1]);
    if (high < 0 || low < 0) return false;
    channel = static_cast<float>(high * 16 + low) / 255.0f;
    return true;
}

// float(INT_MAX) rounds up to 2^31, so the upper test must be >=.
int SaturatingToInt(float integral) {
    if (std::isnan(integral)) return 0;
    if (integral >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (integral <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 itself.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

float SmoothDampFactor(float smoothTime, float deltaTime) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    return Quat::Normalized(glm::slerp(Quat::Normalized(a), Quat::Normalized(b), t));
}

}  // namespace

Color Color::FromHex(std::string_view hex, Color fallback, bool* ok) {
    Color color;
    const bool parsed = (hex.size() == 7 || hex.size() == 9) && hex[0] == '#' &&
                        ParseHexByte(hex.substr(1, 2), color.r) && ParseHexByte(hex.substr(3, 2), color.g) &&
                        ParseHexByte(hex.substr(5, 2), color.b) &&
                        (hex.size() == 7 || ParseHexByte(hex.substr(7, 2), color.a));
    if (ok != nullptr) *ok = parsed;
    return parsed ? color : fallback;
}

Color Color::Lerp(Color from, Color to, float t) {
    return {Mathf::Lerp(from.r, to.r, t), Mathf::Lerp(from.g, to.g, t), Mathf::Lerp(from.b, to.b, t),
            Mathf::Lerp(from.a, to.a, t)};
}

namespace Mathf {

float Round(float value) {
    // value - floor(value) is exact in binary floating point, so the tie test is exact too.
    const float floor = std::floor(value);
    const float fraction = value - floor;
    if (fraction < 0.5f) return floor;
    if (fraction > 0.5f) return floor + 1.0f;
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

int RoundToInt(float value) {
    return SaturatingToInt(Round(value));
}
int CeilToInt(float value) {
    return SaturatingToInt(std::ceil(value));
}
int FloorToInt(float value) {
    return SaturatingToInt(std::floor(value));
}

bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float exp = SmoothDampFactor(smoothTime, deltaTime);
    const float originalTarget = target;

    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // Arrived or would overshoot: stop on the target. Zeroing the velocity directly also
        // keeps a zero deltaTime from dividing by zero.
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float squared = glm::dot(delta, delta);
    if (squared == 0.0f || (maxDistanceDelta >= 0.0f && squared <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + delta / std::sqrt(squared) * maxDistanceDelta;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float exp = SmoothDampFactor(smoothTime, deltaTime);
    const Vector3 originalTarget = target;

    const float maxChange = maxSpeed * smoothTime;
    Vector3 change = current - target;
    const float squared = glm::dot(change, change);
    if (squared > maxChange * maxChange) change = change / std::sqrt(squared) * maxChange;
    const Vector3 limitedTarget = current - change;

    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3 output = limitedTarget + (change + temp) * exp;

    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = Vector3(0.0f);
    }
    return output;
}

float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float wrapped = Repeat(t, length * 2.0f);
    return length - std::fabs(wrapped - length);
}

}  // namespace Mathf

namespace Quat {

Quaternion Identity() {
    return glm::identity<Quaternion>();
}

Quaternion Normalized(const Quaternion& q) {
    const float lengthSquared = glm::dot(q, q);
    if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared)) return Identity();
    return q * (1.0f / std::sqrt(lengthSquared));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float length = glm::length(axis);
    if (!(length > 0.0f)) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

Quaternion Euler(float x, float y, float z) {
    const Quaternion qx = glm::angleAxis(x * Mathf::Deg2Rad, Vector3(1.0f, 0.0f, 0.0f));
    const Quaternion qy = glm::angleAxis(y * Mathf::Deg2Rad, Vector3(0.0f, 1.0f, 0.0f));
    const Quaternion qz = glm::angleAxis(z * Mathf::Deg2Rad, Vector3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 EulerAngles(const Quaternion& q) {
    // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
    // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column). glm stores columns first.
    const glm::mat3 m = glm::mat3_cast(Normalized(q));
    const float sinX = -m[2][1];
    const float cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    const float x = std::atan2(sinX, cosX);
    float y = 0.0f;
    float z = 0.0f;
    if (cosX > 1e-5f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: with z = 0, R[0][0] = cos y and R[2][0] = -sin y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(x * Mathf::Rad2Deg), WrapDegrees(y * Mathf::Rad2Deg),
            WrapDegrees(z * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float forwardLength = glm::length(forward);
    if (!(forwardLength > 0.0f) || !std::isfinite(forwardLength)) return Identity();
    const Vector3 axisZ = forward / forwardLength;
    const Vector3 side = glm::cross(up, axisZ);
    const float sideLength = glm::length(side);
    if (!(sideLength > 1e-6f) || !std::isfinite(sideLength)) {
        return Normalized(glm::rotation(Vector3(0.0f, 0.0f, 1.0f), axisZ));
    }
    const Vector3 axisX = side / sideLength;
    const Vector3 axisY = glm::cross(axisZ, axisX);
    return Normalized(glm::quat_cast(glm::mat3(axisX, axisY, axisZ)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = std::min(std::fabs(glm::dot(Normalized(a), Normalized(b))), 1.0f);
    if (dot > 1.0f - 1e-6f) return 0.0f;
    return std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return Normalized(to);
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) {
    return Normalized(q) * v;
}

}  // namespace Quat

}  // namespace engine
