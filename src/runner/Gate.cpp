/*
 * Changes the bus's length or width once when the player's collider enters, then shrinks the
 * gate's visual away. Init paints the door and writes the label from the value. OnTriggerEnter
 * checks the layer and two flags, then ActivateGate passes the amount to PlayerController and ends
 * in ShrinkRender, which marks the gate used. The hasTriggerDoor flag is shared between gates, so
 * a second gate touched while it is set does nothing; ResetSpawnable clears both flags and
 * restores the visual.
 */
#include "runner/Gate.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "flow/audio/AudioManager.h"
#include "framework/utils/Layer.h"
#include "fx/FXManager.h"
#include "fx/VibratorManager.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "runner/PlayerController.h"

namespace MOLVE::Game {

std::string Gate::FormatLabel(GateType gateType, std::int32_t gateValue) {
    const std::string name(GateTypeName(gateType));
    // Widened before multiplying so that a large value times 10 cannot overflow 32 bits. A value
    // of -3 gives "-30", with the minus sign already in the text; zero and above get a plus added
    // below.
    const std::string cm = std::to_string(static_cast<long long>(gateValue) * 10);
    if (gateValue < 0) return name + " \n " + cm + "cm";
    return name + " \n +" + cm + "cm";
}

void Gate::Awake() {
    Spawnable::Awake();
    if (transform().ChildCount() > 0) render = transform().GetChild(0);
}

void Gate::ShowSign() {
    const std::size_t index = value <= 0 ? 1 : 0;
    engine::MeshRenderer* renderer = doorColorRenderer.Get();
    // A materials list too short for the chosen index leaves the renderer with the material it
    // has.
    if (renderer == nullptr || index >= materials.size()) return;
    renderer->SetSharedMaterial(materials[index].Get());
}

void Gate::Init() {
    ShowSign();
    if (engine::ui::Text* label = valueTxt.Get()) label->SetText(FormatLabel(type, value));
}

void Gate::ShrinkRender() {
    apply = true;
    if (engine::Transform* visual = render.Get())
        engine::Tween::LocalScale(visual, engine::Vector3(0.0f, 0.0f, 0.0f), 0.3f)
            .SetEase(engine::Ease::OutBack);
}

void Gate::ActivateGate() {
    auto* bus = Korvane::Runner::PlayerController::Instance();
    // A value of 3 adds 0.15 to the body's size, and -3 takes the same amount off.
    const float amount = static_cast<float>(value) * 0.05f;
    switch (type) {
        case GateType::Width:
            if (bus != nullptr) bus->AddWidth(amount);
            break;
        case GateType::Length:
            if (bus != nullptr) bus->AddLength(amount);
            break;
        default:
            throw engine::InvalidOperation("Error Gate Type Activate");
    }
    ShrinkRender();
}

void Gate::SetScale(const engine::Vector3& /*scale*/) {}

void Gate::ResetSpawnable() {
    apply = false;
    if (engine::Transform* visual = render.Get()) {
        // The shrink may still be running; left alive, it would go on writing the scale after it
        // is put back to 1.
        engine::Tween::Kill(visual);
        visual->SetLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    }
    hasTriggerDoor = false;
}

void Gate::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Player) return;
    if (apply || hasTriggerDoor) return;
    hasTriggerDoor = true;
    ActivateGate();
    Korvane::Runner::AudioManager::PlayEffectIfLoaded(Korvane::Runner::SoundID::GateSound);
    FXManager::Instance()->PlayItemHitFX(transform().Position());
    VibratorManager::Trigger(engine::HapticTypes::Selection);
}

void Gate::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Player) return;
    // A gate that was blocked still has apply false, so leaving it first does not release the flag
    // held by the used gate beside it.
    if (apply) hasTriggerDoor = false;
}

}  // namespace MOLVE::Game

using MOLVE::Game::Gate;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::Gate, CROWDBUS_FIELD(Gate, type), CROWDBUS_FIELD(Gate, value),
                            CROWDBUS_FIELD(Gate, valueTxt), CROWDBUS_FIELD(Gate, doorColorRenderer),
                            CROWDBUS_FIELD(Gate, materials), CROWDBUS_FIELD(Gate, m_MeshRenderers),
                            CROWDBUS_FIELD(Gate, m_SnapToGrid))
