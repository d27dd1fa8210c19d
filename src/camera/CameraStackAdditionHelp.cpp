/*
 * Makes the camera on this object an overlay, once in Awake, unless it is itself the main camera.
 */
#include "camera/CameraStackAdditionHelp.h"

#include <algorithm>

#include "framework/utils/CameraExtend.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

void CameraStackAdditionHelp::Awake() {
    engine::Camera* own = gameObject().GetComponent<engine::Camera>();
    if (own == nullptr) {
        Extend::Warn("CameraStackAdditionHelp on " + gameObject().Name() + " has no camera to stack");
        return;
    }
    const engine::Camera* main = CameraExtend::MainCamera();
    if (main == own) return;
    own->overlay = true;
    // A depth that is already higher stays: with the main camera at 0, 5 stays 5 and 0 becomes 1.
    if (main != nullptr) own->depth = std::max(own->depth, main->depth + 1);
}

CROWDBUS_REGISTER_COMPONENT(CameraStackAdditionHelp)
