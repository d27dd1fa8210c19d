#pragma once

#include <vector>

#include "framework/config/FloatRange.h"
#include "framework/pool/PoolBase.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "runner/Spawnable.h"

class Passenger;

// A circular crowd of waiting passengers on the road, filled afresh on every level reset.
class PassengerGroup final : public Korvane::Runner::Spawnable {
public:
    // Serialised (editor) fields.
    FloatRange range;  // how many wait, picked at random and rounded
    engine::Ref<Passenger> passengerTemplate;

    // Waiting passengers face -z, toward the oncoming bus.
    static const engine::Quaternion DefaultRoation;
    static constexpr float DefaultROffset = 0.05f;
    static constexpr float DefaultAngleOffset = 0.2f;
    // As many as one pool holds; content is refused past it, and a crowd never asks for more.
    static constexpr int kMaxCrowd = MOLVE::Manager::PoolBase::kDefaultMaxCount;

    // Rings around the centre: one in the middle, then as many as fit on each wider ring.
    void CreatePassengers(float rOffset, float angleOffset);
    void ResetSpawnable() override;

    const std::vector<engine::Ref<Passenger>>& Passengers() const { return passengers; }

protected:
    void Awake() override;

private:
    void ReturnPassengers();

    std::vector<engine::Ref<Passenger>> passengers;
};
