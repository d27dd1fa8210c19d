/*
 * Slides two door leaves apart and back along z, measuring both ends of the travel from the rest
 * positions read in Awake. SetOpen flips the flag and lets OpenDoor animate towards it, while
 * ResetDoorState puts the leaves back at once.
 */
#include "bus/DoorBehaviour.h"

#include "platform/core/Fields.h"

namespace {
constexpr float kDoorSeconds = 0.3f;
const engine::Vector3 kDown{0.0f, -1.0f, 0.0f};
}  // namespace

void DoorBehaviour::Awake() {
    if (auto* left = leftDoor.Get()) leftDoorPosition = left->LocalPosition();
    if (auto* right = rightDoor.Get()) rightDoorPosition = right->LocalPosition();
}

void DoorBehaviour::SetOpen(bool value) {
    if (open == value) return;
    open = value;
    OpenDoor();
}

void DoorBehaviour::OpenDoor() {
    leftDoorTween.Kill();
    rightDoorTween.Kill();
    // Targets come from the rest position, not from where a leaf is now, so a door reversed
    // halfway does not drift: a left leaf resting at z 1 goes to 1.6 and back to 1.
    const float reach = open ? OpenDistance : 0.0f;
    const engine::Ease ease = open ? engine::Ease::OutBack : engine::Ease::InBack;
    if (auto* left = leftDoor.Get())
        leftDoorTween =
            engine::Tween::LocalMoveZ(left, leftDoorPosition.z + reach, kDoorSeconds).SetEase(ease);
    if (auto* right = rightDoor.Get())
        rightDoorTween =
            engine::Tween::LocalMoveZ(right, rightDoorPosition.z - reach, kDoorSeconds).SetEase(ease);
}

engine::Vector3 DoorBehaviour::DoorPosition() const {
    const auto* left = leftDoor.Get();
    const auto* right = rightDoor.Get();
    if (left == nullptr || right == nullptr) return transform().Position() + kDown;
    return (left->Position() + right->Position()) * 0.5f + kDown;
}

void DoorBehaviour::ResetDoorState() {
    // A tween left running would carry on moving the leaves after they are put back.
    leftDoorTween.Kill();
    rightDoorTween.Kill();
    if (auto* left = leftDoor.Get()) left->SetLocalPosition(leftDoorPosition);
    if (auto* right = rightDoor.Get()) right->SetLocalPosition(rightDoorPosition);
    open = false;
}

CROWDBUS_REGISTER_COMPONENT(DoorBehaviour, CROWDBUS_FIELD(DoorBehaviour, side),
                            CROWDBUS_FIELD(DoorBehaviour, leftDoor), CROWDBUS_FIELD(DoorBehaviour, rightDoor),
                            CROWDBUS_FIELD(DoorBehaviour, open))
