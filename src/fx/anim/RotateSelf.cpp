#include "fx/anim/RotateSelf.h"

#include "platform/core/Transform.h"

engine::Vector3 RotateSelf::AxisOf(RotateTowards towards) {
    switch (towards) {
        case RotateTowards::Y:
            return {0, -1, 0};
        case RotateTowards::Z:
            return {0, 0, 1};
        case RotateTowards::X:
            break;
    }
    return {1, 0, 0};
}

void RotateSelf::OnEnable() {
    SelfAnim::OnEnable();
    rotate = AxisOf(towards);
}

void RotateSelf::GameUpdate() {
    engine::Transform& t = transform();
    t.SetLocalRotation(t.LocalRotation() * engine::Quat::Euler(rotate * rotateSpeed));
}

CROWDBUS_REGISTER_COMPONENT(RotateSelf, engine::MakeField<RotateSelf>("auto", &RotateSelf::auto_),
                            CROWDBUS_FIELD(RotateSelf, towards), CROWDBUS_FIELD(RotateSelf, rotateSpeed))
