#include "fx/anim/MoveSelf.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

engine::Vector3 MoveSelf::AxisOf(RotateTowards towards) {
    switch (towards) {
        case RotateTowards::Y:
            return {0, 1, 0};
        case RotateTowards::Z:
            return {0, 0, 1};
        case RotateTowards::X:
            break;
    }
    return {1, 0, 0};
}

void MoveSelf::Awake() {
    localPosition = transform().LocalPosition();
}

void MoveSelf::OnEnable() {
    SelfAnim::OnEnable();
    localPosition = transform().LocalPosition();
    direction = AxisOf(towards);
}

void MoveSelf::OnDisable() {
    SelfAnim::OnDisable();
    transform().SetLocalPosition(localPosition);
}

void MoveSelf::GameUpdate() {
    const float swing = std::sin(moveSpeed * engine::Time::time());
    transform().SetLocalPosition(localPosition + direction * (moveRadius * swing));
}

CROWDBUS_REGISTER_COMPONENT(MoveSelf, engine::MakeField<MoveSelf>("auto", &MoveSelf::auto_),
                            CROWDBUS_FIELD(MoveSelf, towards), CROWDBUS_FIELD(MoveSelf, moveSpeed),
                            CROWDBUS_FIELD(MoveSelf, moveRadius))
