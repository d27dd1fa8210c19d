#include "platform/core/Random.h"

#include "platform/core/EngineServices.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// Spreads one 32-bit seed over the four state words (a Weyl sequence through the murmur3
// finaliser), so nearby seeds give unrelated streams.
constexpr Random::State SpreadSeed(std::uint32_t seed) {
    Random::State state;
    std::uint32_t weyl = seed;
    for (std::uint32_t& word : state.words) {
        weyl += 0x9E3779B9u;
        std::uint32_t z = weyl;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        word = z ^ (z >> 16);
    }
    if (state.words == std::array<std::uint32_t, 4>{}) state.words[0] = 1u;
    return state;
}

// The generator is the current world's: each world starts from its own seed.
Random::State& TheState() {
    return detail::RequireServices().random;
}

}  // namespace

Random::State Random::StateFromSeed(std::uint32_t seed) {
    return SpreadSeed(seed);
}

void Random::InitState(std::uint32_t seed) {
    TheState() = SpreadSeed(seed);
}

Random::State Random::GetState() {
    return TheState();
}

void Random::SetState(const State& state) {
    TheState() = state.words == std::array<std::uint32_t, 4>{} ? SpreadSeed(kDefaultSeed) : state;
}

std::uint32_t Random::NextUInt() {
    auto& s = TheState().words;
    const std::uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

float Random::UnitFromBits(std::uint32_t bits) {
    // The top 24 bits are exact in a float; dividing by their maximum reaches both 0 and 1.
    return static_cast<float>(bits >> 8) / 16777215.0f;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint32_t span =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: the draws below the threshold are the ones a plain multiply
    // would over-represent.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float min, float max) {
    const float t = Value();
    // This form gives exactly min at t = 0 and exactly max at t = 1, and cannot overflow for
    // bounds of opposite sign; rounding in between is kept inside the bounds.
    const float value = (1.0f - t) * min + t * max;
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float Random::Value() {
    return UnitFromBits(NextUInt());
}

Vector3 Random::InsideUnitSphere() {
    // Rejection from the cube stays uniform and uses no library transcendentals, which may
    // differ between platforms.
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float lengthSquared = glm::dot(p, p);
        // Points very near the centre have an unreliable direction.
        if (lengthSquared > 1e-4f) return p / std::sqrt(lengthSquared);
    }
}

}  // namespace engine
