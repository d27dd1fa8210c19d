#pragma once

#include "platform/core/Component.h"

// Draws the camera on this object over the main camera: an overlay that does not clear the
// picture and comes after the main camera in depth order.
class CameraStackAdditionHelp : public engine::Component {
protected:
    void Awake() override;
};
