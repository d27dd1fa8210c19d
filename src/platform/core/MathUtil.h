#pragma once

// Math on GLM with the semantics gameplay code is written against: single precision, counts from
// floats rounded half to even, interpolation parameters clamped unless a name says otherwise.
//
// Rotations use GLM's right-handed math. Euler angles are in degrees and compose as
// q = qY * qX * qZ (roll about Z first, then pitch about X, then yaw about Y), and a rotation's
// forward axis is +Z, its up axis +Y.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string_view>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Linear RGBA, each channel nominally in [0, 1]; a default colour is opaque white.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;

    // "#RRGGBB" (opaque) or "#RRGGBBAA"; anything else yields `fallback`, and *ok (when given)
    // tells which happened.
    static Color FromHex(std::string_view hex, Color fallback, bool* ok = nullptr);
    // Per channel, t clamped to [0, 1].
    static Color Lerp(Color from, Color to, float t);

    static const Color white;
    static const Color black;
    static const Color clear;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float (a denormal), not the machine epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// Half to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. The integer forms saturate at the int range and
// give 0 for NaN, so a wild float never becomes undefined behaviour.
float Round(float value);
int RoundToInt(float value);
int CeilToInt(float value);
int FloorToInt(float value);

// |a - b| < max(1e-6 * max(|a|, |b|), 8 * Epsilon): relative for ordinary magnitudes, and near zero
// only values a few denormals apart compare equal.
bool Approximately(float a, float b);

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
// Critically damped spring towards target that never passes it. `velocity` carries state between
// calls; maxSpeed limits how far behind the target the spring may lag.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);

// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);
// t wrapped into [0, length); 0 when length <= 0.
float Repeat(float t, float length);
// t bounced back and forth between 0 and length; 0 when length <= 0.
float PingPong(float t, float length);

}  // namespace Mathf

// Integers that grow (money, level numbers, prices) stop at the 32-bit limits instead of wrapping.
constexpr std::int32_t SaturateToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    return SaturateToInt32(std::int64_t{a} + std::int64_t{b});
}

// Every helper here reads an all-zero quaternion (what a zero-initialised field holds) as identity.
namespace Quat {

Quaternion Identity();
// Unit quaternion; identity for the zero quaternion or one that is not finite.
Quaternion Normalized(const Quaternion& q);

Quaternion Euler(const Vector3& degrees);
Quaternion Euler(float x, float y, float z);
// Degrees, each in [0, 360). Euler(EulerAngles(q)) is the rotation q. At pitch +-90 the yaw and
// roll axes coincide and the whole turn is reported as yaw.
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose +Z points along forward and whose +Y is as close to up as possible. Identity for
// a zero forward; a forward parallel to up turns +Z onto forward by the shortest arc.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f));
// Smallest angle between two rotations, in degrees [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);
// Shortest-path spherical interpolation, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
// Turns from towards to by at most maxDegreesDelta, without passing it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
Vector3 Rotate(const Quaternion& q, const Vector3& v);

}  // namespace Quat

}  // namespace engine
