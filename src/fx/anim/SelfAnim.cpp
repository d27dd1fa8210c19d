#include "fx/anim/SelfAnim.h"

#include "framework/update/UpdateExtend.h"

void SelfAnim::OnEnable() {
    if (auto_) MOLVE::Manager::UpdateExtend::Regist(this);
}

void SelfAnim::OnDisable() {
    if (auto_) MOLVE::Manager::UpdateExtend::Remove(this);
}
