/*
 * Eases the camera in two stages with the same step fraction: curOffset moves towards newOffset,
 * then the position moves towards the target plus curOffset. SetNewOffset and
 * ResetNewOffsetToOrigin change only the goal, so the camera glides there.
 */
#include "camera/CameraFollowBehaviour.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/Time.h"
#include "runner/PlayerController.h"

void CameraFollowBehaviour::SetNewOffset(engine::Vector3 value) {
    newOffset = value;
}

void CameraFollowBehaviour::ResetNewOffsetToOrigin() {
    newOffset = offset;
}

void CameraFollowBehaviour::Start() {
    curOffset = offset;
    newOffset = offset;
}

void CameraFollowBehaviour::GameUpdate() {
    if (!IsActiveAndEnabled()) return;
    if (target.Get() == nullptr) {
        // With no target, the bus is looked up on each step until there is one, and is then kept
        // as the target.
        Korvane::Runner::PlayerController* bus = Korvane::Runner::PlayerController::Instance();
        if (bus == nullptr) return;
        target = &bus->transform();
    }
    const engine::Transform* followed = target.Get();
    if (followed == nullptr) return;

    // At lerpSpeed 5 a 0.02 s frame covers 0.1 of the gap; the clamp stops frames over 0.2 s from
    // overshooting.
    const float t = std::clamp(engine::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    curOffset += t * (newOffset - curOffset);
    engine::Transform& self = transform();
    const engine::Vector3 position = self.Position();
    self.SetPosition(position + t * ((followed->Position() + curOffset) - position));
}

CROWDBUS_REGISTER_COMPONENT(CameraFollowBehaviour, CROWDBUS_FIELD(CameraFollowBehaviour, mode),
                            CROWDBUS_FIELD(CameraFollowBehaviour, target),
                            CROWDBUS_FIELD(CameraFollowBehaviour, lerpSpeed),
                            CROWDBUS_FIELD(CameraFollowBehaviour, offset))
