/*
 * Holds the state and interface of the bus component: input, speed, scale and the links to its
 * parts. Steering arrives through SetDeltaPosition() and CancelMovement(), while speed and scale
 * are each kept as a current value beside a target value. Other code reaches the bus through
 * Instance() and goes on from there to its parts, as a trap does to get Container(). Instance()
 * and the part accessors hand out raw pointers read from engine::Ref handles, so each can be null
 * and a caller has to test it before use.
 */
#pragma once

#include <cstdint>

#include "bus/BusSize.h"
#include "bus/CarBehaviour.h"
#include "bus/PassengerContainer.h"
#include "economy/IUpgradeTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"

namespace Korvane::Runner {

// The player's bus: drives forward on its own, steers sideways under a finger, links the body's
// size to the contact box, the smoke and the passenger store, and raises the win when it is empty
// after the level end.
class PlayerController final : public engine::Component, public MOLVE::Manager::IUpgradeTarget {
public:
    // The macro at the end of the header pairs each of these values with a text name. A preset
    // added here has no name until it is added there too.
    enum class PlayerSpeedPreset : std::int32_t { Slow = 0, Medium = 1, Fast = 2, Custom = 3 };

    static constexpr float k_MinimumScale = 0.1f;
    static constexpr float FullColliderWidth = BusSize::FullWidth;
    static constexpr float FullColliderLength = BusSize::FullLength;
    static engine::Vector3 FullSmokePosition() { return {1.2f, 0.55f, -3.0f}; }
    static constexpr float EndXPosition = -0.4f;
    // The layer of the bus's inner walls: they meet passengers aboard (OnBus) only.
    static constexpr int BusWallLayer = 10;

    // Null while no bus is set. Traps test for this and do nothing without a bus.
    static PlayerController* Instance() { return s_Instance.Get(); }
    static float MinimumScale() { return k_MinimumScale; }

    // The bus may move; false until the player first touches the screen in a level.
    bool moveable = false;

    // A signed fraction of the screen width.
    void SetDeltaPosition(float normalizedDeltaPosition);
    // Drops only the input flag; m_TargetPosition keeps its last value.
    void CancelMovement() { m_HasInput = false; }
    // The argument is the full width of the level, but the field holds half of it: a width of 8
    // stores 4.
    void SetMaxXPosition(float levelWidth) { m_MaxXPosition = levelWidth * 0.5f; }

    float GetDefaultSpeed() const;
    void ResetSpeed();
    void AdjustSpeed(float speed);
    void ResetScale();
    void AdjustScale(float scale);

    void AddLength(float value);
    void AddWidth(float value);
    void MulLength(float value);
    void MulWidth(float value);

    engine::Vector3 GetPlayerTop() const;
    // Purchases show their level-up effect where the bus is.
    engine::Vector3 LevelUpPosition() const override { return transform().Position(); }
    void ResetPlayer();
    void PlaySmoke();

    bool EndForward() const { return m_EndForward; }
    void SetEndForward(bool value) { m_EndForward = value; }
    CarBehaviour* BusBehaviour() const { return m_BusBehaviour.Get(); }
    PassengerContainer* Container() const { return m_Container.Get(); }
    engine::BoxCollider* ColliderBox() const { return m_ColliderBox.Get(); }
    engine::ParticleSystem* Smoke() const { return smoke.Get(); }

    engine::Transform* PlayerTransform() const { return m_Transform.Get(); }
    float Speed() const { return m_Speed; }
    float TargetSpeed() const { return m_TargetSpeed; }
    float MaxXPosition() const { return m_MaxXPosition; }
    float TargetPosition() const { return m_TargetPosition; }
    bool HasInput() const { return m_HasInput; }
    float StartHeight() const { return m_StartHeight; }
    // The three scale getters return copies, so changing the result does not resize the bus.
    engine::Vector3 Scale() const { return m_Scale; }
    engine::Vector3 TargetScale() const { return m_TargetScale; }
    engine::Vector3 DefaultScale() const { return m_DefaultScale; }

    // Serialised (editor) fields.
    PlayerSpeedPreset m_PlayerSpeed = PlayerSpeedPreset::Medium;
    float m_CustomPlayerSpeed = 10.0f;
    float m_AccelerationSpeed = 10.0f;
    float m_DecelerationSpeed = 20.0f;
    float m_HorizontalSpeedFactor = 0.5f;
    bool m_AutoMoveForward = true;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void Initialize();
    void OnSizeChange(engine::Vector3 size);
    void RecalculateDeformValue();
    void EaseSpeed(float dt);

    // One handle for the whole process, unlike the per-world state of traps and terrain. Being a
    // Ref, it reads as null once the bus it points to is gone.
    static inline engine::Ref<PlayerController> s_Instance;

    engine::Vector3 m_LastPosition{0, 0, 0};
    float m_StartHeight = 0.0f;
    engine::Ref<engine::Transform> m_Transform;
    engine::Vector3 m_StartPosition{0, 0, 0};
    bool m_HasInput = false;
    // Half the level width, as stored by SetMaxXPosition(); 0 until that is called.
    float m_MaxXPosition = 0.0f;
    float m_XPos = 0.0f;
    float m_ZPos = 0.0f;
    float m_TargetPosition = 0.0f;
    float m_Speed = 0.0f;
    // Kept apart from m_Speed so that a change of speed can be eased in over several frames
    // instead of jumping.
    float m_TargetSpeed = 0.0f;
    engine::Vector3 m_Scale{1, 1, 1};
    engine::Vector3 m_TargetScale{1, 1, 1};
    engine::Vector3 m_DefaultScale{1, 1, 1};
    engine::Ref<CarBehaviour> m_BusBehaviour;
    engine::Ref<PassengerContainer> m_Container;
    engine::Ref<engine::BoxCollider> m_ColliderBox;
    engine::Vector3 originColliderSize{0, 0, 0};
    engine::Vector3 colliderOffset{0, 0, 0};
    bool m_EndForward = false;
    engine::Ref<engine::ParticleSystem> smoke;
    engine::Vector3 smokeOriginPosition{0, 0, 0};
    engine::Vector3 smokeOffset{0, 0, 0};
    int m_SizeToken = 0;
    bool m_Initialized = false;
};

}  // namespace Korvane::Runner

// Stands at global scope, outside the namespace above, which is why every enumerator is written
// with its full path.
CROWDBUS_ENUM(Korvane::Runner::PlayerController::PlayerSpeedPreset,
              {"Slow", Korvane::Runner::PlayerController::PlayerSpeedPreset::Slow},
              {"Medium", Korvane::Runner::PlayerController::PlayerSpeedPreset::Medium},
              {"Fast", Korvane::Runner::PlayerController::PlayerSpeedPreset::Fast},
              {"Custom", Korvane::Runner::PlayerController::PlayerSpeedPreset::Custom})
