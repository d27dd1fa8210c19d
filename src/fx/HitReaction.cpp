#include "fx/HitReaction.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
// The bounce is a small share of the sideways swing: the knock reads as a jolt, not a hop.
constexpr float kBounceShare = 0.35f;
}  // namespace

engine::Vector3 HitReaction::ShakeOffset(const HitLook& look, float elapsed) {
    if (look.shakeSeconds <= 0.0f || elapsed <= 0.0f || elapsed >= look.shakeSeconds) return {0, 0, 0};
    const float u = elapsed / look.shakeSeconds;
    const float fade = (1.0f - u) * (1.0f - u);
    const float swing = std::sin(kTwoPi * static_cast<float>(std::max(1, look.shakeVibrato)) * 0.5f * u);
    return {look.shake * fade * swing, look.shake * kBounceShare * fade * std::fabs(swing), 0.0f};
}

float HitReaction::FlashLevel(const HitLook& look, float elapsed) {
    if (look.flashSeconds <= 0.0f || elapsed < 0.0f || elapsed >= look.flashSeconds) return 0.0f;
    const float u = elapsed / look.flashSeconds;
    return (1.0f - u) * (1.0f - u);
}

void HitReaction::Awake() {
    // Everything a knock needs is made here, with the level, so a knock itself allocates nothing.
    std::vector<engine::MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* renderer : renderers) {
        for (int slot = 0; slot < renderer->MaterialCount(); ++slot) {
            const engine::Material* shared = renderer->GetSharedMaterial(slot);
            // A see-through part (a shadow, glass) tinted reads as a glow, not a knock.
            if (shared == nullptr || shared->transparent) continue;
            const engine::Material* own = renderer->GetMaterial(slot);
            m_Lit.push_back({engine::Ref<engine::MeshRenderer>(renderer), slot, own->color});
        }
    }
}

void HitReaction::Play(const HitLook& look) {
    if (!Playing()) {
        // Whatever colour the parts have been given since is what they return to.
        m_RestPosition = transform().LocalPosition();
        for (Lit& lit : m_Lit)
            if (engine::MeshRenderer* renderer = lit.renderer.Get())
                if (const engine::Material* own = renderer->GetMaterial(lit.slot)) lit.rest = own->color;
    }
    m_Look = look;
    m_Elapsed = 0.0f;
    Show(0.0f);
}

void HitReaction::Update() {
    if (!Playing()) return;
    m_Elapsed += engine::Time::deltaTime();
    if (m_Elapsed >= m_Look.shakeSeconds && m_Elapsed >= m_Look.flashSeconds) {
        Rest();
        return;
    }
    Show(m_Elapsed);
}

void HitReaction::OnDisable() {
    if (Playing()) Rest();
}

void HitReaction::Show(float elapsed) {
    transform().SetLocalPosition(m_RestPosition + ShakeOffset(m_Look, elapsed));
    const float level = FlashLevel(m_Look, elapsed);
    for (Lit& lit : m_Lit) {
        engine::MeshRenderer* renderer = lit.renderer.Get();
        if (renderer == nullptr) continue;
        engine::Material* own = renderer->GetMaterial(lit.slot);
        if (own == nullptr) continue;
        engine::Color tint = engine::Color::Lerp(lit.rest, m_Look.flash, level * m_Look.flash.a);
        tint.a = lit.rest.a;
        own->color = tint;
    }
}

void HitReaction::Rest() {
    m_Elapsed = -1.0f;
    transform().SetLocalPosition(m_RestPosition);
    for (Lit& lit : m_Lit) {
        engine::MeshRenderer* renderer = lit.renderer.Get();
        if (renderer == nullptr || !renderer->HasInstance(lit.slot)) continue;
        renderer->GetMaterial(lit.slot)->color = lit.rest;
    }
}

CROWDBUS_REGISTER_COMPONENT(HitReaction)
