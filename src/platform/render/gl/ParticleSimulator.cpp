/*
 * Keeps one emitter per active particle system and rebuilds the list of particles to draw at each
 * Step. A Step first emits, on a new play count or as a looping cycle advances, then empties the
 * emitters whose system was not seen, and last moves, ages and removes particles while filling
 * m_Drawn. Emission comes before movement, so a new particle is already dt old when first drawn.
 * The pointers passed in must not be null.
 */
#include "platform/render/gl/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace engine::gl {

float ParticleSimulator::Next01(std::uint32_t& state) {
    // xorshift32: tiny, fast and the same everywhere.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
    // never reached.
    return static_cast<float>(state >> 8) / 16777216.0f;
}

ParticleSimulator::Emitter& ParticleSimulator::EmitterFor(ParticleSystem& system) {
    for (Emitter& e : m_Emitters)
        if (e.system.Get() == &system) return e;
    // Reuse a slot whose system is gone and whose particles have all died.
    for (Emitter& e : m_Emitters) {
        if (e.system.Get() == nullptr && e.particles.empty()) {
            e.system = &system;
            e.playCount = 0;
            return e;
        }
    }
    // Growing the vector can move the emitters, so a returned reference holds only until the next
    // call.
    m_Emitters.emplace_back();
    m_Emitters.back().system = &system;
    return m_Emitters.back();
}

void ParticleSimulator::Emit(Emitter& e, const ParticleSystem& system, int count) {
    const ParticleSystem::MainModule& m = system.main;
    // With maxParticles 100 and 95 alive, a request for 10 emits 5; a negative count emits none.
    const int room = std::max(0, m.maxParticles - static_cast<int>(e.particles.size()));
    count = std::min(count, room);
    const Vector3 origin = system.transform().Position();
    for (int i = 0; i < count; ++i) {
        // A uniform direction on the sphere.
        const float z = Next01(e.rng) * 2.0f - 1.0f;
        const float angle = Next01(e.rng) * 2.0f * Mathf::PI;
        // Equal steps in z cover equal areas of a sphere, so directions do not crowd at the poles.
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vector3 direction(r * std::cos(angle), r * std::sin(angle), z);
        Particle p;
        p.position = origin;
        p.velocity = direction * (m.startSpeed * (0.5f + 0.5f * Next01(e.rng)));
        // The floor keeps Step from dividing by a zero lifetime.
        p.lifetime = std::max(0.01f, m.startLifetime);
        p.size = m.startSize;
        if (m.palette.empty()) {
            p.color = m.startColor;
        } else {
            const auto pick = static_cast<std::size_t>(Next01(e.rng) * static_cast<float>(m.palette.size()));
            p.color = m.palette[std::min(pick, m.palette.size() - 1)];
        }
        e.particles.push_back(p);
    }
}

void ParticleSimulator::Step(const std::vector<ParticleSystem*>& systems, float dt) {
    // An infinite dt would keep the cycle loop below from ever ending, and a NaN would spread into
    // the positions, so both count as no time passing.
    dt = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;
    for (Emitter& e : m_Emitters) e.seen = false;
    for (ParticleSystem* system : systems) {
        if (!system->IsActiveAndEnabled()) continue;
        Emitter& e = EmitterFor(*system);
        e.seen = true;
        const ParticleSystem::MainModule& m = system->main;
        if (system->PlayCount() != e.playCount) {
            e.playCount = system->PlayCount();
            e.rng = static_cast<std::uint32_t>(system->InstanceId() * 2654435761u) ^
                    static_cast<std::uint32_t>(e.playCount * 40503u) ^ 0x9E3779B9u;
            // Xorshift cannot leave zero: every draw would then be 0.
            if (e.rng == 0) e.rng = 1;
            e.emitted = 0;
            e.cycleTime = 0;
            if (!m.loop) Emit(e, *system, m.burstCount);
        }
        if (m.loop && system->isPlaying() && m.duration > 0) {
            // A looping system spreads its burst count evenly over each cycle.
            e.cycleTime += dt;
            while (e.cycleTime >= m.duration) {
                e.cycleTime -= m.duration;
                // Emits what the finished cycle still owes before the count starts again; a long
                // dt may finish several cycles here.
                Emit(e, *system, m.burstCount - static_cast<int>(e.emitted));
                e.emitted = 0;
            }
            // With burstCount 10 and duration 2, a cycleTime of 0.5 makes 2.5 due, so 2 are
            // emitted; at 0.75 it is 3.75, and one more follows.
            const float due = static_cast<float>(m.burstCount) * (e.cycleTime / m.duration);
            const int now = static_cast<int>(due) - static_cast<int>(e.emitted);
            if (now > 0) {
                Emit(e, *system, now);
                e.emitted += static_cast<float>(now);
            }
        }
    }
    // Particles outlive a stopped system, not a destroyed or deactivated one.
    for (Emitter& e : m_Emitters) {
        // Emptying the slot also lets EmitterFor give it to another system later.
        if (!e.seen) {
            e.particles.clear();
            e.system = Ref<ParticleSystem>();
        }
    }

    m_Drawn.clear();
    for (Emitter& e : m_Emitters) {
        const ParticleSystem* system = e.system.Get();
        if (system == nullptr) continue;
        const ParticleSystem::MainModule& m = system->main;
        const Vector3 gravity(0, -kGravity * m.gravityModifier, 0);
        for (Particle& p : e.particles) {
            p.age += dt;
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
        }
        // Expired particles go before the drawn list is filled, so t below stays under 1.
        std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.lifetime; });
        for (const Particle& p : e.particles) {
            Particle drawn = p;
            const float t = p.age / p.lifetime;
            // With a palette, only the alpha moves toward endColor; the picked colour stays.
            drawn.color = m.palette.empty()
                              ? Color::Lerp(m.startColor, m.endColor, t)
                              : Color::Lerp(p.color, Color{p.color.r, p.color.g, p.color.b, m.endColor.a}, t);
            m_Drawn.push_back(drawn);
        }
    }
}

void ParticleSimulator::Clear() {
    m_Emitters.clear();
    m_Drawn.clear();
}

}  // namespace engine::gl
