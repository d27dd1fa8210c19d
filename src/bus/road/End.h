#pragma once

#include <cstdint>
#include <vector>

#include "flow/events/GenericGameEventListener.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "runner/ILevelEnd.h"

class RoadEndStation;

// The level end marker: builds the row of end stations, and takes the bus over when it arrives.
class End final : public engine::Component, public Korvane::Runner::ILevelEnd {
public:
    // Serialised (editor) fields.
    engine::Ref<RoadEndStation> stationStart;
    engine::Ref<RoadEndStation> stationTemplate;
    std::vector<engine::Ref<engine::Material>> roadMats;
    std::int32_t stationCount = 20;
    Korvane::Core::GenericGameEventListener levelEndEventListener;
    engine::Vector3 offset{0.0f, 17.0f, -15.0f};

    static constexpr float firstSpace = 14.0f;
    static constexpr float space = 10.0f;
    static constexpr float SpeedUp = 5.0f;

    void CreateStations(std::int32_t count) override;
    void CreateStations();
    void ClearStations();

    const std::vector<engine::Ref<RoadEndStation>>& Stations() const { return stations; }
    bool BusArrived() const { return m_SpeedApplied; }

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;
    void OnDisable() override;

private:
    std::vector<engine::Ref<RoadEndStation>> stations;
    bool m_SpeedApplied = false;  // the arrival's speed-up is still owed back
    bool m_Subscribed = false;
};
