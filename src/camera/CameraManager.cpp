/*
 * Places the camera relative to the bus. Awake and OnEnable claim the single instance, then
 * LateUpdate runs SetCameraPositionAndOrientation, which adds the preset and adjustable offsets to
 * the player position. ResetCamera runs the same step without smoothing, so the camera jumps at
 * once, while AdjastOffset only stores the offset for a later step.
 */
#include "camera/CameraManager.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "runner/PlayerController.h"

namespace Korvane::Runner {

std::size_t CameraManager::PresetIndex() const {
    // A negative number becomes a huge unsigned one, so the single comparison below catches it
    // too.
    const auto index = static_cast<std::size_t>(m_CameraAnglePreset);
    // A preset number from damaged content falls back to the first preset.
    return index < kPresetCount ? index : 0;
}

// A repeated claim by the same manager changes nothing. A second manager has its whole game object
// destroyed and returns before m_Transform is set, which keeps its LateUpdate idle.
void CameraManager::Claim() {
    CameraManager* const existing = s_Instance.Get();
    if (existing != nullptr && existing != this) {
        engine::Destroy(&gameObject());
        return;
    }
    s_Instance = this;
    m_Transform = &transform();
}

void CameraManager::Awake() {
    Claim();
}

void CameraManager::OnEnable() {
    Claim();
}

void CameraManager::ResetCamera() {
    SetCameraPositionAndOrientation(false);
}

void CameraManager::ResetCamera(engine::Vector3 offset) {
    m_Offset = offset;
    ResetCamera();
}

void CameraManager::AdjastOffset(engine::Vector3 offset) {
    m_Offset = offset;
}

engine::Vector3 CameraManager::GetCameraOffset() const {
    return m_PresetOffsets[PresetIndex()] + m_Offset;
}

engine::Vector3 CameraManager::GetCameraLookAtOffset() const {
    return m_PresetLookAtOffsets[PresetIndex()] + m_LookAtOffset;
}

bool CameraManager::GetCameraLockStatus() const {
    return m_LockCameraPosition || m_PresetLockCameraPosition[PresetIndex()];
}

engine::Vector3 CameraManager::GetPlayerPosition() const {
    const PlayerController* bus = PlayerController::Instance();
    engine::Vector3 p = bus != nullptr ? bus->GetPlayerTop() : engine::Vector3(0, 1, 0);
    // Drops the sideways part: a bus at x = 3 is followed as if it were at x = 0.
    if (GetCameraLockStatus()) p *= k_CenteredScale;
    return p;
}

void CameraManager::SetCameraPositionAndOrientation(bool smoothCameraFollow) {
    engine::Transform& camera = transform();
    const engine::Vector3 p = GetPlayerPosition();
    const engine::Vector3 o = GetCameraOffset();
    const engine::Vector3 l = GetCameraLookAtOffset();
    if (!smoothCameraFollow) {
        camera.SetPosition(p + o);
        camera.LookAt(p + l);
        return;
    }
    // At strength 10 a 0.02 s frame closes 0.2 of the gap, and from 0.1 s on the camera arrives in
    // one step.
    const float t = std::clamp(engine::Time::deltaTime() * m_SmoothCameraFollowStrength, 0.0f, 1.0f);
    const engine::Vector3 current = camera.Position();
    engine::Vector3 position = current + t * ((p + o) - current);
    camera.SetPosition(position);
    // The present aim, taken as a point ahead of the camera, is blended towards the real look-at
    // point, so the turn is smoothed too.
    const engine::Vector3 look = position + camera.Forward();
    camera.LookAt(look + t * ((p + l) - look));
    // Never lag behind the bus along the road, only sideways and in height.
    position.z = p.z + o.z;
    // Only the position is written again; the rotation was worked out from the lagging z.
    camera.SetPosition(position);
}

void CameraManager::LateUpdate() {
    if (m_Transform.Get() == nullptr) return;
    SetCameraPositionAndOrientation(m_SmoothCameraFollow);
}

}  // namespace Korvane::Runner

using Korvane::Runner::CameraManager;
CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::CameraManager,
                            CROWDBUS_FIELD(CameraManager, m_CameraAnglePreset),
                            CROWDBUS_FIELD(CameraManager, m_Offset),
                            CROWDBUS_FIELD(CameraManager, m_LookAtOffset),
                            CROWDBUS_FIELD(CameraManager, m_LockCameraPosition),
                            CROWDBUS_FIELD(CameraManager, m_SmoothCameraFollow),
                            CROWDBUS_FIELD(CameraManager, m_SmoothCameraFollowStrength))
