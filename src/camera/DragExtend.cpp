/*
 * Finds the world point under the pointer at the object's distance, then slides it along the
 * camera's forward direction to the wanted height.
 */
#include "camera/DragExtend.h"

#include <cmath>

#include "framework/utils/CameraExtend.h"
#include "platform/input/Input.h"

namespace {
constexpr float kLevelForward = 1e-4f;
}

engine::Vector3 DragExtend::GetDragPosition(const IDrag* /*drag*/, const engine::Vector3& worldPosition,
                                            float height) {
    const engine::Camera* camera = CameraExtend::MainCamera();
    if (camera == nullptr) return worldPosition;
    const engine::Transform& view = camera->transform();
    const float depth = glm::length(worldPosition - view.Position());
    const engine::Vector2 pointer = engine::Input::mousePosition();
    const engine::Vector3 under = camera->ScreenToWorldPoint(engine::Vector3(pointer.x, pointer.y, depth));
    const engine::Vector3 forward = view.Forward();
    if (std::fabs(forward.y) < kLevelForward) return under;
    // From y = 6 to height 1 with forward.y = -0.5 this is 10; the check above keeps the divisor
    // away from zero.
    const float along = (height - under.y) / forward.y;
    return under + forward * along;
}
