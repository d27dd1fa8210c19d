#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/pool/IPool.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

// One pooled passenger: waits on the road, boards, jostles aboard, alights or is thrown out.
class Passenger final : public engine::Component, public MOLVE::Manager::IPool {
public:
    static constexpr float FloorRadius = 0.2f;
    static constexpr float WalkSpeed = 5.0f;
    static constexpr float FlyRecycleDelay = 2.0f;

    // Boarding: growing in under the bus's store.
    bool busWaying = false;

    // Walks along local-space points: at 5 units a second, or in one second at the level end.
    void SetDestination(std::span<const engine::Vector3> localPositions, bool atLevelEnd);
    void SetDestination(const std::vector<engine::Vector3>& localPositions, bool atLevelEnd) {
        SetDestination(std::span<const engine::Vector3>(localPositions), atLevelEnd);
    }
    // Appears at a local position under a new parent, growing from nothing; endAction runs at once.
    void SetScaleDestination(engine::Transform& parent, engine::Vector3 localPosition,
                             const std::function<void()>& endAction);
    // Runs when the current walk ends, or at once when there is no movement.
    void AddOnReachAction(std::function<void()> handler);
    void FlyDestory();
    void DisablePhysics();
    // Inside a box of that size around the store it rides in, widened by its bus's bulge.
    bool IsInCollider(engine::Vector3 size) const;
    bool IsInCollider(engine::Vector3 size, float deformValue) const;
    bool CanPickable() const;

    engine::Rigidbody* Body() const { return m_Body.Get(); }
    engine::Tween MoveTween() const { return moveTween; }

    void Wake() override;
    void Recycle() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetMoveTween(engine::Tween tween);

    engine::Tween moveTween;
    // Whether a movement was started since the last return to the pool (a completed one counts).
    bool m_HasMoveTween = false;
    std::uint32_t m_FlySerial = 0;
    bool m_Flung = false;  // thrown off since the last return to the pool
    engine::Ref<engine::Rigidbody> m_Body;
};
