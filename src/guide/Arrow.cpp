/*
 * Keeps a pivot on the followed transform, turns it towards the target and holds the first child
 * `radius` ahead of it. Init must run before the child can show; after that the owner calls
 * UpdateArrow repeatedly, while SetTarget and ClearTarget scale the child in and out through one
 * shared tween.
 */
#include "guide/Arrow.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"

namespace MOLVE::UIFramework {

void Arrow::Init(engine::Transform* followed) {
    follow = followed;
    const auto& children = gameObject().Children();
    render = children.empty() ? nullptr : &children.front()->transform();
}

void Arrow::SetTarget(engine::Transform* pointedAt) {
    target = pointedAt;
    // Killing the running tween first lets this one start from whatever scale it reached.
    m_Scale.Kill();
    if (engine::Transform* r = render.Get())
        m_Scale = engine::Tween::LocalScale(*r, 1.0f, kScaleSeconds).SetEase(engine::Ease::InBack);
    UpdateArrow();
}

void Arrow::UpdateArrow() {
    const engine::Transform* followed = follow.Get();
    if (followed == nullptr) return;
    const engine::Vector3 from = followed->Position();
    transform().SetPosition(from);
    if (const engine::Transform* pointed = target.Get()) {
        const engine::Vector3 to = pointed->Position() - from;
        // Two positions that nearly coincide give no direction to look along, so the last rotation
        // stays.
        if (glm::length(to) > 1e-4f) transform().SetRotation(engine::Quat::LookRotation(to));
    }
    // With radius 2, a bus at (0,0,0) and a target at (0,0,10), the child sits at (0,0,2).
    if (engine::Transform* r = render.Get()) r->SetPosition(from + transform().Forward() * radius);
}

void Arrow::ClearTarget() {
    target = nullptr;
    m_Scale.Kill();
    if (engine::Transform* r = render.Get())
        m_Scale = engine::Tween::LocalScale(*r, 0.0f, kScaleSeconds).SetEase(engine::Ease::OutBack);
}

engine::FieldList Arrow::ContentFields() {
    return {engine::MakeField<Arrow>("radius", &Arrow::radius)};
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_COMPONENT(MOLVE::UIFramework::Arrow, MOLVE::UIFramework::Arrow::ContentFields())
