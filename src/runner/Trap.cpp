#include "runner/Trap.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "flow/audio/AudioManager.h"
#include "framework/utils/Layer.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "runner/PlayerController.h"
#include "runner/TrapTrigger.h"

namespace MOLVE::Game {

void Trap::Awake() {
    Spawnable::Awake();
    triggerByChildren = gameObject().GetComponentInChildren<TrapTrigger>(true) != nullptr;
}

int Trap::DrawThrowCount(int passengerCount) {
    const int half = passengerCount / 2;
    // With one or two or three aboard the range [1, half) is empty: exactly one goes.
    if (half <= 1) return passengerCount > 0 ? 1 : 0;
    return engine::Random::Range(1, half);
}

void Trap::OnTriggerEnter(engine::Collider& other) {
    if (triggerByChildren) return;
    if (other.gameObject().Layer() != Layer::Player) return;
    ActivateTrap(nullptr);
}

void Trap::ActivateTrap(engine::Collider* target) {
    auto* bus = Korvane::Runner::PlayerController::Instance();
    if (bus == nullptr) return;
    PassengerContainer* container = bus->Container();
    if (container == nullptr || container->PassengerCount() <= 0) return;

    if (target == nullptr) {
        const int k = DrawThrowCount(container->PassengerCount());
        for (int i = 0; i < k && container->PassengerCount() > 0; ++i) {
            engine::Vector3 position;
            if (Passenger* passenger = container->GetPassenger(Side::None, position, true))
                passenger->FlyDestory();
        }
        Korvane::Runner::AudioManager::PlayEffectIfLoaded(Korvane::Runner::SoundID::TrapSound);
        return;
    }
    Passenger* passenger = target->gameObject().GetComponent<Passenger>();
    // Only a passenger still aboard: one thrown out or stepping off already belongs elsewhere.
    if (passenger == nullptr || !container->IsAboard(*passenger)) return;
    container->GetPassenger(*passenger);
    passenger->FlyDestory();
    Korvane::Runner::AudioManager::PlayEffectIfLoaded(Korvane::Runner::SoundID::TrapSound);
}

}  // namespace MOLVE::Game

using MOLVE::Game::Trap;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::Trap, CROWDBUS_FIELD(Trap, m_MeshRenderers),
                            CROWDBUS_FIELD(Trap, m_SnapToGrid))
