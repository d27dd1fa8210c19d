/*
 * Runs a hold from press to release: Hold stores the picked IDrag, CurrentDrag returns it while
 * its component still exists, and HandlePointer sends it the down, drag and up calls.
 */
#include "camera/CameraDragBehaviour.h"

#include "camera/CameraPointer.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"

IDrag* CameraDragBehaviour::CurrentDrag() const {
    return m_DragOwner.Get() != nullptr ? dragObject : nullptr;
}

void CameraDragBehaviour::Hold(IDrag* drag) {
    dragObject = drag;
    // The cross-cast finds the component to track; a null drag gives a null owner.
    m_DragOwner = dynamic_cast<engine::Component*>(drag);
}

void CameraDragBehaviour::GameUpdate() {
    if (!IsActiveAndEnabled()) return;
    HandlePointer(engine::Input::GetMouseButtonUp(0), engine::Input::GetMouseButtonDown(0));
}

void CameraDragBehaviour::HandlePointer(bool released, bool pressed) {
    if (released) {
        if (IDrag* held = CurrentDrag()) {
            held->OnDragUp();
            Hold(nullptr);
        }
    }
    if (pressed) {
        engine::RaycastHit hit;
        if (CameraPointer::Raycast(hit)) {
            Hold(hit.collider->gameObject().GetComponent<IDrag>());
            if (IDrag* held = CurrentDrag()) held->OnDragDown();
        }
    }
    // Also runs in the frame of the press, right after OnDragDown, but not after a release without
    // a new press.
    if (IDrag* held = CurrentDrag()) held->OnDrag();
}

CROWDBUS_REGISTER_COMPONENT(CameraDragBehaviour, CROWDBUS_FIELD(CameraDragBehaviour, mode))
