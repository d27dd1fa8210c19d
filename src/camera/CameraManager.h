/*
 * Holds the settings and state of the camera rig. The preset number picks the same row in three
 * tables: position offset, look-at offset and sideways lock. m_Offset and m_LookAtOffset are added
 * to the picked row, and the getters combine them on each call, so a change shows at the next
 * camera step.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Korvane::Runner {

// A camera rig: after all movement of a frame it puts the camera at a preset offset from the bus
// and turns it towards a point near the bus, at once or smoothed.
class CameraManager : public engine::Component {
public:
    // The numbers index the preset tables, so a new preset needs a row in each table and a higher
    // kPresetCount.
    enum class CameraAnglePreset : std::int32_t {
        Behind = 0,
        Overhead = 1,
        Side = 2,
        FirstPerson = 3,
        Custom = 4
    };
    static constexpr std::size_t kPresetCount = 5;

    // Null until a manager has claimed the place.
    static CameraManager* Instance() { return s_Instance.Get(); }

    void ResetCamera();
    void ResetCamera(engine::Vector3 offset);
    // Takes effect in the next frame.
    void AdjastOffset(engine::Vector3 offset);
    engine::Vector3 GetOffset() const { return m_Offset; }
    engine::Vector3 GetCameraOffset() const;
    engine::Vector3 GetCameraLookAtOffset() const;
    bool GetCameraLockStatus() const;
    engine::Vector3 GetPlayerPosition() const;
    void SetCameraPositionAndOrientation(bool smoothCameraFollow);

    CameraAnglePreset m_CameraAnglePreset = CameraAnglePreset::Behind;
    engine::Vector3 m_Offset{0, 0, 0};
    engine::Vector3 m_LookAtOffset{0, 0, 0};
    // Can add the sideways lock to a preset but can't lift it from one that has it.
    bool m_LockCameraPosition = false;
    // Read by LateUpdate only; ResetCamera jumps either way.
    bool m_SmoothCameraFollow = false;
    float m_SmoothCameraFollowStrength = 10;

    // Rows follow the enum order: Behind sits 5 up and 9 back from the player position, and Custom
    // is zero, so m_Offset alone decides.
    std::array<engine::Vector3, kPresetCount> m_PresetOffsets{
        engine::Vector3(0, 5, -9), engine::Vector3(0, 9, -5), engine::Vector3(5, 5, -8),
        engine::Vector3(0, 1, 0), engine::Vector3(0, 0, 0)};
    // Measured from the player position, not from the camera: Behind aims 2 up and 6 ahead of it.
    std::array<engine::Vector3, kPresetCount> m_PresetLookAtOffsets{
        engine::Vector3(0, 2, 6), engine::Vector3(0, 0, 4), engine::Vector3(-0.5f, 1, 2),
        engine::Vector3(0, 1, 2), engine::Vector3(0, 0, 0)};
    // Side is the one preset that locks by itself.
    std::array<bool, kPresetCount> m_PresetLockCameraPosition{false, false, true, false, false};

    static constexpr engine::Vector3 k_CenteredScale{0, 1, 1};

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Claim();
    std::size_t PresetIndex() const;

    // Set by a successful claim; LateUpdate does nothing while it is empty.
    engine::Ref<engine::Transform> m_Transform;
    static inline engine::Ref<CameraManager> s_Instance;
};

}  // namespace Korvane::Runner

CROWDBUS_ENUM(Korvane::Runner::CameraManager::CameraAnglePreset,
              {"Behind", Korvane::Runner::CameraManager::CameraAnglePreset::Behind},
              {"Overhead", Korvane::Runner::CameraManager::CameraAnglePreset::Overhead},
              {"Side", Korvane::Runner::CameraManager::CameraAnglePreset::Side},
              {"FirstPerson", Korvane::Runner::CameraManager::CameraAnglePreset::FirstPerson},
              {"Custom", Korvane::Runner::CameraManager::CameraAnglePreset::Custom})
