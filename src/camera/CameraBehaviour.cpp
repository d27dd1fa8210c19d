/*
 * Ties being enabled to being registered with the update dispatcher; the remembered phase makes
 * the removal match the registration.
 */
#include "camera/CameraBehaviour.h"

#include "framework/update/UpdateExtend.h"

void CameraBehaviour::OnEnable() {
    MOLVE::Manager::UpdateExtend::Regist(this, mode);
    m_RegisteredMode = mode;
    m_Registered = true;
}

void CameraBehaviour::OnDisable() {
    if (!m_Registered) return;
    m_Registered = false;
    MOLVE::Manager::UpdateExtend::Remove(this, m_RegisteredMode);
}
