#include "fx/anim/BobAndSpin.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Time.h"

namespace Korvane::Core {

void BobAndSpin::Awake() {
    m_Transform = &transform();
    m_StartPosition = transform().Position();
    m_StartRotation = transform().Rotation();
}

void BobAndSpin::Update() {
    engine::Transform* t = m_Transform.Get();
    if (t == nullptr) return;
    float phase = engine::Time::time();
    if (UsePositionBasedOffset) phase += m_StartPosition.z * PositionBasedScale;
    const engine::Vector3 up(0, 1, 0);
    if (Bob) t->SetPosition(m_StartPosition + up * (std::sin(phase * BobSpeed) * BobHeight));
    if (Spin) t->SetRotation(m_StartRotation * engine::Quat::AngleAxis(phase * SpinSpeed, up));
}

}  // namespace Korvane::Core

using Korvane::Core::BobAndSpin;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::BobAndSpin, CROWDBUS_FIELD(BobAndSpin, UsePositionBasedOffset),
                            CROWDBUS_FIELD(BobAndSpin, PositionBasedScale), CROWDBUS_FIELD(BobAndSpin, Bob),
                            CROWDBUS_FIELD(BobAndSpin, BobSpeed), CROWDBUS_FIELD(BobAndSpin, BobHeight),
                            CROWDBUS_FIELD(BobAndSpin, Spin), CROWDBUS_FIELD(BobAndSpin, SpinSpeed))
