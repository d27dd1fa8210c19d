#pragma once

#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"

// The base of the small components that animate their own object through the per-frame dispatcher.
// With auto_ set (content key "auto") the animation runs whenever the component is enabled; left
// unset, something else decides when it runs.
class SelfAnim : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    bool auto_ = false;

    void GameUpdate() override = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
