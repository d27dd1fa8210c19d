#include "fx/anim/UnClickPunchSelf.h"

#include "framework/update/UpdateExtend.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void UnClickPunchSelf::Awake() {
    PunchSelf::Awake();
    selfButton = gameObject().GetComponent<engine::ui::Button>();
}

void UnClickPunchSelf::OnEnable() {
    PunchSelf::OnEnable();
    ++useInstanceCount;
}

void UnClickPunchSelf::OnDisable() {
    SelfAnim::OnDisable();
    if (useInstanceCount > 0) --useInstanceCount;
}

void UnClickPunchSelf::GameUpdate() {
    // Never below one: a count that went wrong must slow nothing down to a stop or divide by zero.
    const float share =
        engine::Time::deltaTime() / static_cast<float>(useInstanceCount > 1 ? useInstanceCount : 1);
    if (ward == PunchWard::Backward) {
        time -= share;
        if (time <= 0) ward = PunchWard::Forward;
    } else {
        time += share;
        if (time >= punchTime) ward = PunchWard::Backward;
    }
    // Without a button there is nothing to grey out, so it pulses.
    const engine::ui::Button* button = selfButton.Get();
    if (button == nullptr || button->IsInteractable()) ApplyScale(time);
}

void UnClickPunchSelf::OnPointerDown(engine::ui::PointerEventData&) {
    MOLVE::Manager::UpdateExtend::Remove(this);
    transform().SetLocalScale(originScale);
}

void UnClickPunchSelf::OnPointerUp(engine::ui::PointerEventData&) {
    if (auto_) MOLVE::Manager::UpdateExtend::Regist(this);
}

CROWDBUS_REGISTER_COMPONENT(UnClickPunchSelf,
                            engine::MakeField<UnClickPunchSelf>("auto", &UnClickPunchSelf::auto_),
                            CROWDBUS_FIELD(UnClickPunchSelf, punchValue),
                            CROWDBUS_FIELD(UnClickPunchSelf, punchTime),
                            CROWDBUS_FIELD(UnClickPunchSelf, punchCurve))
