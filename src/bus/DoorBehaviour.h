#pragma once

#include "bus/Side.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

// One sliding door of the bus: two leaves that part along the bus's length.
class DoorBehaviour final : public engine::Component {
public:
    static constexpr float OpenDistance = 0.6f;

    bool Open() const { return open; }
    // An unchanged state does nothing; a new one animates the leaves.
    void SetOpen(bool value);
    void OpenDoor();
    // On the ground outside the door: the midpoint of the leaves, one unit down.
    engine::Vector3 DoorPosition() const;
    void ResetDoorState();

    engine::Tween LeftDoorTween() const { return leftDoorTween; }
    engine::Tween RightDoorTween() const { return rightDoorTween; }

    // Serialised (editor) fields.
    Side side = Side::None;
    engine::Ref<engine::Transform> leftDoor;
    engine::Ref<engine::Transform> rightDoor;
    bool open = false;

protected:
    void Awake() override;

private:
    engine::Tween leftDoorTween;
    engine::Tween rightDoorTween;
    engine::Vector3 leftDoorPosition{0, 0, 0};
    engine::Vector3 rightDoorPosition{0, 0, 0};
};
