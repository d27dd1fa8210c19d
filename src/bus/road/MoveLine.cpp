/*
 * Scrolls the texture of the first mesh renderer found on the object or below it. Awake fetches
 * the material, the update dispatcher drives the scrolling while the component is enabled, and
 * disabling sets the offset back to zero.
 */
#include "bus/road/MoveLine.h"

#include "framework/update/UpdateExtend.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

void MoveLine::Awake() {
    if (auto* renderer = gameObject().GetComponentInChildren<engine::MeshRenderer>(true))
        material = renderer->material();
}

void MoveLine::OnEnable() {
    MOLVE::Manager::UpdateExtend::Regist(this, MOLVE::Manager::UpdateMode::Update);
}

void MoveLine::OnDisable() {
    MOLVE::Manager::UpdateExtend::Remove(this, MOLVE::Manager::UpdateMode::Update);
    if (engine::Material* m = material.Get()) m->textureOffset = engine::Vector2(0.0f, 0.0f);
}

void MoveLine::GameUpdate() {
    engine::Material* m = material.Get();
    if (m == nullptr) return;
    // Scaled by frame time: speed 1 over 0.02 s shifts the offset by -0.02.
    m->textureOffset += engine::Vector2(0.0f, -1.0f) * (engine::Time::deltaTime() * speed);
}

CROWDBUS_REGISTER_COMPONENT(MoveLine, CROWDBUS_FIELD(MoveLine, speed))
