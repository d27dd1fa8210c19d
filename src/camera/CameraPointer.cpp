/*
 * Casts the pointer's ray from the main camera; a hit without a collider counts as a miss, so
 * callers may use hit.collider after true.
 */
#include "camera/CameraPointer.h"

#include "framework/utils/CameraExtend.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

bool CameraPointer::Raycast(engine::RaycastHit& hit) {
    const engine::Camera* camera = CameraExtend::MainCamera();
    if (camera == nullptr) return false;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    return engine::Physics::Raycast(ray.origin, ray.direction, hit) && hit.collider != nullptr;
}
