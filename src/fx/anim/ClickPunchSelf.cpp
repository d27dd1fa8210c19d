#include "fx/anim/ClickPunchSelf.h"

#include "framework/update/UpdateExtend.h"
#include "platform/core/Time.h"

// Presses alone drive it, so it never registers on being enabled.
void ClickPunchSelf::OnEnable() {
    RecalculateOffset();
}

void ClickPunchSelf::OnPointerDown(engine::ui::PointerEventData&) {
    ward = PunchWard::Forward;
    MOLVE::Manager::UpdateExtend::Regist(this);
}

void ClickPunchSelf::OnPointerUp(engine::ui::PointerEventData&) {
    ward = PunchWard::Backward;
}

void ClickPunchSelf::GameUpdate() {
    const float dt = engine::Time::deltaTime();
    if (ward == PunchWard::Backward) {
        if (time <= 0) {
            MOLVE::Manager::UpdateExtend::Remove(this);
            return;
        }
        time -= dt;
    } else {
        if (time >= punchTime) return;
        time += dt;
    }
    ApplyScale(time);
}

CROWDBUS_REGISTER_COMPONENT(ClickPunchSelf, engine::MakeField<ClickPunchSelf>("auto", &ClickPunchSelf::auto_),
                            CROWDBUS_FIELD(ClickPunchSelf, punchValue),
                            CROWDBUS_FIELD(ClickPunchSelf, punchTime),
                            CROWDBUS_FIELD(ClickPunchSelf, punchCurve))
