#pragma once

#include <array>
#include <cstdint>

#include "platform/core/MathUtil.h"

namespace engine {

// The one source of randomness for gameplay: a run is a function of its seed. The generator is
// xoshiro128** and every mapping to a range is done here with integer and basic float arithmetic
// only, so a seed gives the same sequence on every platform and standard library. The state is
// the current world's, seeded from its config, so headless runs reproduce; using it without a
// world is an error. Main thread only.
class Random {
public:
    struct State {
        std::array<std::uint32_t, 4> words{};
        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr std::uint32_t kDefaultSeed = 0x43B05A17u;

    // The state one seed gives (what a new world starts from).
    static State StateFromSeed(std::uint32_t seed);
    static void InitState(std::uint32_t seed);
    static State GetState();
    // An all-zero state would make the generator emit zeros for ever; it is replaced by the
    // default seed's state.
    static void SetState(const State& state);

    // Uniform in [minInclusive, maxExclusive) without modulo bias; minInclusive when the range is
    // empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform between the two bounds, both included; the bounds may come in either order.
    static float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    static float Value();

    // Uniform in the unit ball / disc (length <= 1), and on the unit sphere (length 1).
    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    static Vector3 OnUnitSphere();

    // The raw 32-bit output, and the mapping Value() applies to it (0 -> 0, 0xFFFFFFFF -> 1).
    static std::uint32_t NextUInt();
    static float UnitFromBits(std::uint32_t bits);
};

}  // namespace engine
