#include "platform/render/ParticleSystem.h"

#include "platform/core/Time.h"

namespace engine {

const FieldList& ParticleSystem::MainModule::SerializedFields() {
    using M = ParticleSystem::MainModule;
    static const FieldList fields{
        CROWDBUS_FIELD(M, duration),      CROWDBUS_FIELD(M, loop),
        CROWDBUS_FIELD(M, startLifetime), CROWDBUS_FIELD(M, startSpeed),
        CROWDBUS_FIELD(M, startSize),     CROWDBUS_FIELD(M, startColor),
        CROWDBUS_FIELD(M, endColor),      CROWDBUS_FIELD(M, gravityModifier),
        CROWDBUS_FIELD(M, burstCount),    CROWDBUS_FIELD(M, maxParticles),
        CROWDBUS_FIELD(M, playOnAwake),   CROWDBUS_FIELD(M, palette),
    };
    return fields;
}

void ParticleSystem::Play() {
    m_Playing = true;
    m_StartedAt = Time::time();
    ++m_PlayCount;
}

void ParticleSystem::Stop() {
    m_Playing = false;
}

float ParticleSystem::time() const {
    return m_Playing ? Time::time() - m_StartedAt : 0.0f;
}

// Pooled effects are switched off and on again; each activation plays them afresh.
void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (m_Playing && !main.loop && Time::time() - m_StartedAt >= main.duration + main.startLifetime)
        m_Playing = false;
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::ParticleSystem, CROWDBUS_FIELD(engine::ParticleSystem, main))
