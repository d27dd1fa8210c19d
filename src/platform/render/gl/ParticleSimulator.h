#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"

namespace engine {
class ParticleSystem;
}

namespace engine::gl {

// The live particles of every particle system, simulated on the render side from the systems'
// authored settings: a burst at each Play (spread over the duration when looping), speed in a
// random direction, gravity, and colour from start to end over each particle's life.
//
// Directions come from a small generator of its own, seeded per system and play: drawing must
// never draw numbers from the game's generator, or a windowed run would play differently from a
// headless one with the same seed.
class ParticleSimulator {
public:
    struct Particle {
        Vector3 position{0, 0, 0};
        Vector3 velocity{0, 0, 0};
        float age = 0;
        float lifetime = 1;
        float size = 0.2f;
        Color color{};
    };

    // Advances `systems` (the active ones in the live scenes) by `dt` seconds of game time; the
    // particles of systems no longer in the list are dropped.
    void Step(const std::vector<ParticleSystem*>& systems, float dt);
    // Every live particle, with its colour for this moment of its life.
    const std::vector<Particle>& Particles() const { return m_Drawn; }
    void Clear();

    static constexpr float kGravity = 9.81f;

private:
    struct Emitter {
        Ref<ParticleSystem> system;
        int playCount = 0;
        float emitted = 0;  // particles emitted in the current loop cycle
        float cycleTime = 0;
        std::uint32_t rng = 1;
        std::vector<Particle> particles;
        bool seen = false;
    };

    Emitter& EmitterFor(ParticleSystem& system);
    void Emit(Emitter& e, const ParticleSystem& system, int count);
    static float Next01(std::uint32_t& state);

    std::vector<Emitter> m_Emitters;
    std::vector<Particle> m_Drawn;
};

}  // namespace engine::gl
