#pragma once

#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"

// Scrolls a road marking's texture, so the lane lines seem to run under the bus.
class MoveLine final : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    // Serialised (editor) field: texture units per second.
    float speed = 1.0f;

    engine::Material* Material() const { return material.Get(); }
    void GameUpdate() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Material> material;
};
