#pragma once

#include "framework/update/IUpdate.h"
#include "framework/update/UpdateMode.h"
#include "platform/core/Component.h"

// One job of the main camera, stepped by the update dispatcher in the phase `mode`. The dispatcher
// skips removals once the application is shutting down, so each step checks that the behaviour
// is still enabled.
class CameraBehaviour : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    MOLVE::Manager::UpdateMode mode = MOLVE::Manager::UpdateMode::Update;

    void GameUpdate() override = 0;

protected:
    CameraBehaviour() = default;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The phase actually registered in, so a later change of `mode` still unregisters cleanly.
    MOLVE::Manager::UpdateMode m_RegisteredMode = MOLVE::Manager::UpdateMode::Update;
    bool m_Registered = false;
};
