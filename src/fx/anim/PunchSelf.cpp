#include "fx/anim/PunchSelf.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void PunchSelf::Awake() {
    originScale = transform().LocalScale();
}

void PunchSelf::OnEnable() {
    SelfAnim::OnEnable();
    RecalculateOffset();
}

void PunchSelf::RecalculateOffset() {
    punchOffset = originScale * (punchValue - 1);
}

void PunchSelf::ApplyScale(float at) {
    // A zero-length pulse has no progress to read; it rests at its start rather than scaling by NaN.
    const float progress = punchTime > 0 ? at / punchTime : 0.0f;
    transform().SetLocalScale(originScale + punchOffset * punchCurve.Evaluate(progress));
}

void PunchSelf::GameUpdate() {
    const float dt = engine::Time::deltaTime();
    if (ward == PunchWard::Backward) {
        time -= dt;
        if (time < 0) ward = PunchWard::Forward;
    } else {
        time += dt;
        if (time > punchTime) ward = PunchWard::Backward;
    }
    ApplyScale(time);
}

CROWDBUS_REGISTER_COMPONENT(PunchSelf, engine::MakeField<PunchSelf>("auto", &PunchSelf::auto_),
                            CROWDBUS_FIELD(PunchSelf, punchValue), CROWDBUS_FIELD(PunchSelf, punchTime),
                            CROWDBUS_FIELD(PunchSelf, punchCurve))
