/*
 * Runs a stop, where passengers leave the bus, walk to the station and are paid for. The bus
 * entering the trigger opens the door and starts a repeat that calls Alight once per passenger;
 * the last one, or the bus driving out earlier, leads to LeaveStation, which pays and later
 * returns the walkers to the pool. The count of those delivered, the count already paid and the
 * two bus flags tie these steps together. Under a RoadEndStation the stop sets the level's
 * multiplier instead of slowing the bus.
 */
#include "bus/road/Station.h"

#include <algorithm>
#include <array>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/road/RoadEndStation.h"
#include "economy/UpgradeManager.h"
#include "framework/pool/ObjectPool.h"
#include "framework/timer/TimeHelp.h"
#include "framework/utils/Extend.h"
#include "framework/utils/Layer.h"
#include "fx/FXManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "runner/GameManager.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"

using Korvane::Runner::PlayerController;

namespace {

bool UIReady() {
    return MOLVE::UIFramework::UIManager::Instance()->IsInited();
}

}  // namespace

// Rounds up, so a fraction is never lost to the player: income 1.5 for 3 delivered is 4.5 and pays
// 5.
int Station::PaymentFor(float income, std::int32_t delivered) {
    if (delivered <= 0) return 0;
    return engine::Mathf::CeilToInt(income * static_cast<float>(delivered));
}

void Station::Awake() {
    number = gameObject().GetComponentInChildren<engine::ui::Text>(true);
    endStation = gameObject().GetComponentInParent<RoadEndStation>(true);
    // Drawn before the reserve below, which sizes the lists by it. It is drawn once, so enabling
    // the station again keeps the same count.
    if (decideByRandom) count = engine::Random::Range(RandomCountMin, RandomCountMaxExclusive);
    // Those who alight here are parented here and listed until they go back to the pool.
    const std::size_t room = static_cast<std::size_t>(std::max(count, 0));
    passengers.reserve(room);
    gameObject().ReserveChildren(gameObject().Children().size() + room);
}

// Both counters restart together, since the unpaid number is their difference. The label is
// switched on again because a filled station hides it.
void Station::OnEnable() {
    lastCount = 0;
    paidCount = 0;
    busIn = false;
    if (engine::ui::Text* label = number.Get()) {
        label->SetText(std::to_string(count));
        label->gameObject().SetActive(true);
    }
}

void Station::OnDisable() {
    // Taken away (its tile pooled, its level unloaded) in the middle of a stop: give the speed back.
    busIn = false;
    if (!slowedBus) return;
    // Dropped even when no bus is left, so the speed is never given back twice.
    slowedBus = false;
    if (PlayerController* bus = PlayerController::Instance()) bus->AdjustSpeed(SlowDown);
}

void Station::SetCount(std::int32_t value) {
    count = value;
    if (engine::ui::Text* label = number.Get()) label->SetText(std::to_string(count));
}

void Station::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Player) return;
    PlayerController* bus = PlayerController::Instance();
    if (bus == nullptr) return;
    PassengerContainer* store = bus->Container();
    // A full station or an empty bus makes no stop at all: no door, no slowdown, no payment.
    if (store == nullptr || store->PassengerCount() <= 0 || lastCount >= count) return;

    busIn = true;
    // Limited by both sides: with 12 aboard, a count of 10 and 4 already delivered, 6 get off.
    const std::int32_t k = std::min(store->PassengerCount(), count - lastCount);
    if (CarBehaviour* body = bus->BusBehaviour()) body->OpenCarDoor(true, side);

    if (RoadEndStation* end = endStation.Get()) {
        if (UIReady()) {
            // Each end station that takes passengers overwrites the multiplier, so the last one
            // served decides it.
            if (auto* complete =
                    MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::CompletePanel>())
                complete->mulValue = end->Value();
        } else if (auto* manager = Korvane::Runner::GameManager::Instance()) {
            manager->Win();
        }
    } else if (!bus->EndForward() && !slowedBus) {
        // The flag allows one slowdown per stop, however many colliders enter, and records that
        // the speed must be given back.
        bus->AdjustSpeed(-SlowDown);
        slowedBus = true;
    }

    engine::Ref<Station> self(this);
    TimeHelp::Repeat(
        TimeHelp::Owner(self),
        [self](std::int32_t remaining) {
            if (Station* station = self.Get()) station->Alight(remaining);
        },
        k, 0.0f);
}

void Station::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Player) return;
    // The last passenger may have ended the stop already; without this check the confetti and the
    // leaving steps would run twice.
    if (busIn) LeaveStation();
}

void Station::Alight(std::int32_t remaining) {
    PlayerController* bus = PlayerController::Instance();
    if (bus == nullptr) return;
    PassengerContainer* store = bus->Container();
    // Checked on each call, as the bus may have lost passengers since the number was fixed on
    // entry.
    if (store == nullptr || store->PassengerCount() <= 0) return;

    engine::Vector3 down;
    // The walk to the station is the tween's alone, so the walker's physics goes off at once: it
    // still pushes through the load, but nothing in the simulation drags it, and once there it
    // stands on the pavement, which has no floor to hold a body, instead of sinking through it.
    Passenger* passenger = store->GetPassenger(side, down, true);
    if (passenger == nullptr) return;
    passenger->transform().SetParent(&transform(), true);

    const engine::Vector3 scatter = engine::Random::InsideUnitSphere();
    // Both points are in the station's own space, matching the new parent: from the door to a
    // random spot up to 3 units away on x and z, with height flattened to 0.
    const std::array<engine::Vector3, 2> path{transform().InverseTransformPoint(down),
                                              engine::Vector3(scatter.x * 3.0f, 0.0f, scatter.z * 3.0f)};
    passenger->SetDestination(path, bus->EndForward());
    passengers.emplace_back(passenger);
    // Must come before LeaveStation below, which pays by lastCount and would otherwise miss this
    // passenger.
    UpdateText(lastCount + 1);

    // Once the bus has driven out, the stop is over, but passengers still due keep coming; each of
    // them asks for the door to close on arrival.
    if (!busIn) {
        CloseDoorWhenReached(*passenger);
    } else if (remaining == 1) {
        // The repeat counts down, so 1 marks the last passenger of this stop.
        CloseDoorWhenReached(*passenger);
        LeaveStation();
    }
}

void Station::CloseDoorWhenReached(Passenger& passenger) {
    const Side doorSide = side;
    // Holds only the side and looks the bus up on arrival, so it still works when the station or
    // the bus has gone meanwhile.
    passenger.AddOnReachAction([doorSide] {
        PlayerController* bus = PlayerController::Instance();
        if (bus == nullptr) return;
        if (CarBehaviour* body = bus->BusBehaviour()) body->OpenCarDoor(false, doorSide);
    });
}

void Station::UpdateText(std::int32_t targetValue) {
    // The count changes at once, while the label waits for the punch to finish and then shows what
    // is still wanted: count 10 with 4 delivered reads 6.
    lastCount = targetValue;
    punchTween.Kill(true);
    engine::ui::Text* label = number.Get();
    if (label == nullptr) return;
    engine::Ref<Station> self(this);
    punchTween =
        engine::Tween::PunchScale(&label->transform(), engine::Vector3(0.3f, 0.3f, 0.3f), 0.1f, 10, 1.0f)
            .OnComplete([self] {
                Station* station = self.Get();
                if (station == nullptr) return;
                if (engine::ui::Text* text = station->number.Get())
                    text->SetText(std::to_string(station->count - station->lastCount));
            });
}

void Station::ReturnPassengers() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& ref : passengers) {
        // A walker that no longer exists is skipped, and the list is emptied either way.
        if (Passenger* passenger = ref.Get()) pool->Destory(passenger);
    }
    passengers.clear();
}

void Station::LeaveStation() {
    busIn = false;
    FXManager::Instance()->PlayConfettiBlastRainbowFX(transform().Position());

    PlayerController* bus = PlayerController::Instance();
    if (RoadEndStation* end = endStation.Get()) {
        // The label pulses only where the bus ran empty.
        if (bus != nullptr && bus->Container() != nullptr && bus->Container()->PassengerCount() == 0)
            end->PlayTextTween();
    } else if (slowedBus) {
        if (bus != nullptr) bus->AdjustSpeed(SlowDown);
        slowedBus = false;
    }

    engine::Ref<Station> self(this);
    // The delay leaves the walkers standing for a while. Whoever is listed when it ends goes back.
    TimeHelp::Delay(
        TimeHelp::Owner(self),
        [self] {
            if (Station* station = self.Get()) station->ReturnPassengers();
        },
        3.0f);

    // Each delivered passenger is paid once, however often the bus stops here.
    const std::int32_t unpaid = lastCount - paidCount;
    // With 4 delivered at a first stop and 10 in total after a second, the second pays for 6.
    paidCount = lastCount;
    lastPayment = PaymentFor(
        MOLVE::Manager::UpgradeManager::Instance()->GetUpgradeValue(MOLVE::Manager::UpgradeType::Income),
        unpaid);
    // The payment is stored before this point, so lastPayment is set even without a UI to show it.
    if (!UIReady()) return;
    auto* main = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::MainPanel>();
    if (main == nullptr) return;
    main->EarnCurrency(lastPayment, Extend::WorldToUI(transform().Position()), [self] {
        Station* station = self.Get();
        // A station that still wants passengers keeps its label for another stop.
        if (station == nullptr || station->lastCount < station->count) return;
        if (engine::ui::Text* text = station->number.Get()) text->gameObject().SetActive(false);
    });
}

CROWDBUS_REGISTER_COMPONENT(Station, CROWDBUS_FIELD(Station, side), CROWDBUS_FIELD(Station, count),
                            CROWDBUS_FIELD(Station, decideByRandom))
