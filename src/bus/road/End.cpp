/*
 * Lays out a row of pooled end stations and speeds the bus up once it reaches the trigger.
 * CreateStations clears the old row before building a new one. Arrival raises the bus speed, moves
 * the camera and subscribes to the level end event, whose handlers were added in Start and take
 * the row and roads down. OnDisable undoes the speed, the subscription and the camera offset, with
 * two flags telling what there is to undo.
 */
#include "bus/road/End.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "bus/road/RoadEndStation.h"
#include "camera/CameraFollowBehaviour.h"
#include "framework/pool/ObjectPool.h"
#include "framework/utils/CameraExtend.h"
#include "framework/utils/Extend.h"
#include "framework/utils/Layer.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "runner/PlayerController.h"
#include "runner/TerrainGenerator.h"

using Korvane::Runner::PlayerController;

void End::CreateStations(std::int32_t count) {
    stationCount = count;
    CreateStations();
}

void End::CreateStations() {
    ClearStations();
    if (roadMats.empty()) {
        Extend::Error(Extend::Colorful("End: roadMats is empty, no end stations", "FF0000"));
        return;
    }
    // The first station is a fixed object, not a pooled one: it gets multiplier 1 and the first
    // material, and never enters the list that ClearStations returns to the pool.
    if (RoadEndStation* first = stationStart.Get()) first->SetEndRoadData(1.0f, roadMats[0].Get());
    const RoadEndStation* original = stationTemplate.Get();
    if (original == nullptr) return;
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    const std::size_t materialCount = roadMats.size();
    // A count of 0 or less must not reach the cast, where it would turn into a huge size.
    stations.reserve(stationCount > 1 ? static_cast<std::size_t>(stationCount - 1) : 0);
    for (std::int32_t i = 1; i < stationCount; ++i) {
        RoadEndStation* station = pool->Instantiate<RoadEndStation>(*original, &transform());
        // A refused station leaves a gap, since the others' places and values come from i and not
        // from the list's size.
        if (station == nullptr) continue;
        station->transform().SetLocalPosition(
            engine::Vector3(0.0f, 0.0f, firstSpace + static_cast<float>(i - 1) * space));
        // With the default count of 20, i runs from 1 to 19: values go from 1.1 to 2.9 and places
        // from 14 to 194. Materials repeat once i passes the last one.
        station->SetEndRoadData(1.0f + 0.1f * static_cast<float>(i),
                                roadMats[static_cast<std::size_t>(i) % materialCount].Get());
        stations.emplace_back(station);
    }
}

void End::ClearStations() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& ref : stations) {
        if (RoadEndStation* station = ref.Get()) pool->Destory(station);
    }
    stations.clear();
}

void End::Start() {
    engine::Ref<End> self(this);
    levelEndEventListener.EventHandler.Add([self] {
        if (End* end = self.Get()) end->ClearStations();
    });
    levelEndEventListener.EventHandler.Add([] { MOLVE::Game::TerrainGenerator::ClearRoads(); });
}

void End::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Player) return;
    PlayerController* bus = PlayerController::Instance();
    // The speed change is relative, so a second collider of the bus entering must not add it
    // again.
    if (bus == nullptr || m_SpeedApplied) return;
    bus->SetEndForward(true);
    bus->AdjustSpeed(SpeedUp);
    m_SpeedApplied = true;
    if (auto* follow = CameraExtend::GetBehaviour<CameraFollowBehaviour>()) follow->SetNewOffset(offset);
    if (!m_Subscribed) {
        levelEndEventListener.Subscribe();
        m_Subscribed = true;
    }
}

void End::OnDisable() {
    if (m_Subscribed) {
        levelEndEventListener.Unsubscribe();
        m_Subscribed = false;
    }
    // The unload may already have taken the bus or the camera: touch only what is still there.
    if (m_SpeedApplied) {
        if (PlayerController* bus = PlayerController::Instance()) bus->AdjustSpeed(-SpeedUp);
        // Cleared even when the bus is gone, so a later enable starts with nothing owed.
        m_SpeedApplied = false;
    }
    // Runs whether or not the bus arrived, and puts the camera back on its own default offset.
    if (auto* follow = CameraExtend::GetBehaviour<CameraFollowBehaviour>())
        follow->SetNewOffset(follow->offset);
}

CROWDBUS_REGISTER_COMPONENT(End, CROWDBUS_FIELD(End, stationStart), CROWDBUS_FIELD(End, stationTemplate),
                            CROWDBUS_FIELD(End, roadMats), CROWDBUS_FIELD(End, stationCount),
                            CROWDBUS_FIELD(End, levelEndEventListener), CROWDBUS_FIELD(End, offset))
