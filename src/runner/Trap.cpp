/*
 * Turns a contact with a trap into passengers thrown out and one visible hit on the bus. A plain
 * trap reacts in its own OnTriggerEnter() and throws a random handful; a trap with TrapTrigger
 * children leaves contacts to them, and each passes the touched collider to ActivateTrap(). Both
 * ways end in Throw() for each passenger and then BeginHit(), which decides whether ShowHit()
 * runs. The time of the last contact is shared by all traps of a world, so several traps touched
 * together read as one hit.
 */
#include "runner/Trap.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "flow/audio/AudioManager.h"
#include "framework/utils/Layer.h"
#include "fx/FXManager.h"
#include "fx/HitReaction.h"
#include "fx/VibratorManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "runner/PlayerController.h"
#include "runner/TrapTrigger.h"

namespace MOLVE::Game {

void Trap::Awake() {
    Spawnable::Awake();
    // Looked up once, inactive children included. The flag stops OnTriggerEnter() from throwing a
    // handful on top of the passengers the parts report.
    triggerByChildren = gameObject().GetComponentInChildren<TrapTrigger>(true) != nullptr;
}

// With 10 aboard, half is 5 and the draw gives 1 to 4. With 4 aboard, half is 2 and the draw can
// only give 1.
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

bool Trap::BeginHit(float now, float window) {
    const bool fresh = now - s_LastHit >= window;
    // Stored even when the hit is not fresh, so a run of contacts stretches the window. With a
    // window of 0.3, contacts at 1.0, 1.2 and 1.4 are one hit, although the last comes 0.4 after
    // the first.
    s_LastHit = now;
    return fresh;
}

engine::Vector3 Trap::FlingAway(const engine::Vector3& trap, const engine::Vector3& passenger,
                                float distance) {
    engine::Vector3 away{passenger.x - trap.x, 0.0f, passenger.z - trap.z};
    const float length = glm::length(away);
    // For a passenger 3 along x and 4 along z from the trap, the length is 5 and the direction
    // (0.6, 0, 0.8); a distance of 3 gives (1.8, 0, 2.4). The threshold avoids dividing by a
    // length of zero.
    away = length > 1e-4f ? away / length : engine::Vector3{0.0f, 0.0f, -1.0f};
    return away * distance;
}

void Trap::Throw(::Passenger& passenger) const {
    // Runs whatever the fling settings are: with a distance of 0 or no FXManager the passenger
    // still leaves, only without the extra look.
    passenger.FlyDestory();
    // The looks only: the body's flight, and so the whole simulation, stays as it always was.
    if (flingDistance > 0.0f)
        if (FXManager* fx = FXManager::Instance())
            fx->Fling(passenger.transform(),
                      FlingAway(transform().Position(), passenger.transform().Position(), flingDistance),
                      flingSeconds);
}

void Trap::ShowHit() const {
    // Once per hit however many go: one sound, one knock of the bus, one pulse in the hand.
    Korvane::Runner::AudioManager::PlayEffectIfLoaded(Korvane::Runner::SoundID::TrapSound);
    VibratorManager::Trigger(engine::HapticTypes::HeavyImpact);
    // Looked up after the sound and the vibration, so those do not depend on the bus having a
    // HitReaction.
    auto* bus = Korvane::Runner::PlayerController::Instance();
    if (bus == nullptr) return;
    if (auto* reaction = bus->gameObject().GetComponentInChildren<HitReaction>()) {
        HitLook look;
        look.shake = hitShake;
        look.shakeSeconds = hitShakeSeconds;
        look.shakeVibrato = hitShakeVibrato;
        look.flash = hitFlash;
        look.flashSeconds = hitFlashSeconds;
        reaction->Play(look);
    }
}

void Trap::ActivateTrap(engine::Collider* target) {
    auto* bus = Korvane::Runner::PlayerController::Instance();
    if (bus == nullptr) return;
    PassengerContainer* container = bus->Container();
    // An empty bus ends it here, before BeginHit(), so touching a trap with nobody aboard shows
    // nothing and does not move the hit window.
    if (container == nullptr || container->PassengerCount() <= 0) return;

    if (target == nullptr) {
        // The number is drawn once, from the count before anyone leaves. The loop checks the count
        // again on each turn and passes over a null passenger, so fewer than k may go.
        const int k = DrawThrowCount(container->PassengerCount());
        for (int i = 0; i < k && container->PassengerCount() > 0; ++i) {
            engine::Vector3 position;
            if (Passenger* passenger = container->GetPassenger(Side::None, position, true)) Throw(*passenger);
        }
    } else {
        Passenger* passenger = target->gameObject().GetComponent<Passenger>();
        // Only a passenger still aboard: one thrown out or stepping off already belongs elsewhere.
        if (passenger == nullptr || !container->IsAboard(*passenger)) return;
        container->GetPassenger(*passenger);
        Throw(*passenger);
    }
    if (BeginHit(engine::Time::time(), hitSeconds)) ShowHit();
}

}  // namespace MOLVE::Game

using MOLVE::Game::Trap;
// Lists the two fields inherited from Spawnable as well. triggerByChildren is absent because
// Awake() works it out from the children.
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::Trap, CROWDBUS_FIELD(Trap, m_MeshRenderers),
                            CROWDBUS_FIELD(Trap, m_SnapToGrid), CROWDBUS_FIELD(Trap, hitSeconds),
                            CROWDBUS_FIELD(Trap, hitShake), CROWDBUS_FIELD(Trap, hitShakeSeconds),
                            CROWDBUS_FIELD(Trap, hitShakeVibrato), CROWDBUS_FIELD(Trap, hitFlash),
                            CROWDBUS_FIELD(Trap, flingDistance), CROWDBUS_FIELD(Trap, flingSeconds),
                            CROWDBUS_FIELD(Trap, hitFlashSeconds))
