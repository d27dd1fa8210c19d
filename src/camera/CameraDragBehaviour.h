#pragma once

#include "camera/CameraBehaviour.h"
#include "camera/IDrag.h"
#include "platform/core/Object.h"

// Picks up the draggable object under the pointer on press, drags it while held, drops it on
// release.
class CameraDragBehaviour : public CameraBehaviour {
public:
    IDrag* CurrentDrag() const;

    void GameUpdate() override;
    // One step with the pointer's edges given: a release is handled before a press.
    void HandlePointer(bool released, bool pressed);

private:
    void Hold(IDrag* drag);

    IDrag* dragObject = nullptr;
    // The component behind dragObject, so a held object destroyed meanwhile reads as none.
    engine::Ref<engine::Component> m_DragOwner;
};
