#pragma once

#include <cstdint>
#include <vector>

#include "bus/Side.h"
#include "bus/road/RoadEndStation.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

class Passenger;

// Where passengers leave the bus and the level earns money. Roadside stations stand on station
// road tiles; end stations carry one each at the level end and set the reward multiplier.
class Station final : public engine::Component {
public:
    // Serialised (editor) fields.
    Side side = Side::None;
    std::int32_t count = 36;
    bool decideByRandom = false;

    static constexpr std::int32_t RandomCountMin = 36;
    static constexpr std::int32_t RandomCountMaxExclusive = 64;
    static constexpr float SlowDown = 4.0f;

    void SetCount(std::int32_t value);
    void UpdateText(std::int32_t targetValue);
    void LeaveStation();

    bool canApply() const { return lastCount < count; }
    std::int32_t Count() const { return count; }
    std::int32_t LastCount() const { return lastCount; }
    std::int32_t PaidCount() const { return paidCount; }
    // What the last stop paid (credited only when the interface is up).
    int LastPayment() const { return lastPayment; }
    bool BusIn() const { return busIn; }
    engine::ui::Text* Number() const { return number.Get(); }
    RoadEndStation* EndStation() const { return endStation.Get(); }
    const std::vector<engine::Ref<Passenger>>& Passengers() const { return passengers; }
    // What a stop pays for `delivered` passengers at this income value: rounded up.
    static int PaymentFor(float income, std::int32_t delivered);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Alight(std::int32_t remaining);
    void CloseDoorWhenReached(Passenger& passenger);
    void ReturnPassengers();

    engine::Ref<engine::ui::Text> number;
    engine::Ref<RoadEndStation> endStation;  // the end station this one belongs to, if any
    std::int32_t lastCount = 0;
    std::int32_t paidCount = 0;  // delivered passengers already paid for
    int lastPayment = 0;
    bool busIn = false;
    bool slowedBus = false;  // this stop applied its slow-down and owes the speed back
    engine::Tween punchTween;
    std::vector<engine::Ref<Passenger>> passengers;
};
