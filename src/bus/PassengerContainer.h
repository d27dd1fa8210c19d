#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus/BusSize.h"
#include "bus/CarBehaviour.h"
#include "bus/Passenger.h"
#include "bus/Side.h"
#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

// The bus's passengers: capacity from the bus's size, the count label, boarding and hand-outs.
class PassengerContainer final : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    static constexpr float SeatPitch = BusSize::SeatPitch;

    std::int32_t MaxRoomCount() const { return m_MaxRoomCount; }
    void SetMaxRoomCount(std::int32_t v) { m_MaxRoomCount = v; }
    std::int32_t AddCount() const { return m_AddCount; }
    void SetAddCount(std::int32_t v) { m_AddCount = v; }
    std::int32_t Capacity() const { return m_MaxRoomCount + m_AddCount; }
    std::int32_t PassengerCount() const { return static_cast<std::int32_t>(passengers.size()); }
    bool Available() const;
    // Aboard plus those being taken aboard right now.
    std::int32_t ShownCount() const;
    // Every boarding since the bus was made, those already handed out again included.
    std::int32_t BoardedCount() const { return m_BoardedCount; }

    // Seats and extra places from the bus's size; throws out the newest passengers above them.
    void RecalculateStandPositions(const BusSize& size);
    // The size the places were last counted for.
    const BusSize& Size() const { return m_Size; }
    // The body whose doors passengers leave by and whose bulge widens the room inside.
    void SetBody(CarBehaviour* body) { m_Body = engine::Ref<CarBehaviour>(body); }
    CarBehaviour* Body() const { return m_Body.Get(); }
    // The count above the bus is shown exactly while the bus drives.
    void ShowCount(bool show);
    void AddPassenger(Passenger& p);
    // A random passenger off the bus and where it steps out. Null when the bus is empty.
    Passenger* GetPassenger(Side side, engine::Vector3& downPosition, bool disablePhysics);
    // Only acts on a passenger aboard.
    void GetPassenger(Passenger& p);
    bool IsAboard(const Passenger& p) const;
    void RegistOnPassengerCountChange(std::function<void()> handler);
    void ClearPassengers();
    // A fresh stand position inside the bus.
    engine::Vector3 OffsetPosition() const;

    // The label's colour and text for a shown count.
    engine::Color CountColor(std::int32_t shown) const;
    std::string CountText(std::int32_t shown) const;
    // CountText into a buffer of the caller's, for the label's per-change update.
    void FormatCount(std::int32_t shown, char (&buffer)[64]) const;
    // Label and keep-inside pass, run every frame by the dispatcher while enabled.
    void GameUpdate() override;

    const std::vector<engine::Ref<Passenger>>& Passengers() const { return passengers; }

    // Serialised (editor) fields.
    engine::Ref<engine::ui::Text> numTxt;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void NotifyCountChange();
    void PruneDead();

    BusSize m_Size;
    bool m_Sized = false;
    engine::Ref<CarBehaviour> m_Body;
    std::int32_t m_MaxRoomCount = 0;
    std::int32_t m_AddCount = 10;
    // A listener may add another one while it runs; that one hears the same change.
    engine::Delegate<> onPassengerCountChange{engine::DelegateMode::Growing};
    std::vector<engine::Ref<Passenger>> passengers;
    std::vector<engine::Ref<Passenger>> busWayingPassengers;
    std::string m_TextBuffer;
    std::int32_t m_BoardedCount = 0;
    std::int32_t m_LastShown = -1;
    std::int32_t m_LastMax = -1;
    std::int32_t m_LastAdd = -1;
    bool m_Registered = false;
};
