/*
 * A gate that scales the bus's length or width instead of adding to it. Init sets the door
 * material, the label and the sign picture from the value. The trigger handling inherited from
 * Gate calls ActivateGate, which turns the value into a factor, hands it to PlayerController and
 * shrinks the gate.
 */
#include "runner/MulGate.h"

#include <cstdlib>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "runner/PlayerController.h"

namespace MOLVE::Game {

std::string MulGate::FormatLabel(GateType gateType, std::int32_t gateValue) {
    // Widened first, since the smallest 32-bit integer has no positive counterpart in 32 bits. The
    // sign is dropped from the text; the picture chosen in Init carries it.
    const long long magnitude = std::llabs(static_cast<long long>(gateValue));
    return std::string(GateTypeName(gateType)) + " \n    " + std::to_string(magnitude);
}

float MulGate::FactorOf(std::int32_t gateValue) {
    // A value of -4 gives 1 / 4 = 0.25, while 3 gives 3. Zero does not enter this branch, so there
    // is no division by zero.
    if (gateValue < 0) return 1.0f / static_cast<float>(-static_cast<long long>(gateValue));
    return static_cast<float>(gateValue);
}

void MulGate::Init() {
    ShowSign();
    if (engine::ui::Text* label = valueTxt.Get()) label->SetText(FormatLabel(type, value));
    // Zero gets the multiply picture, though ShowSign gives it the same door material as a
    // negative value.
    if (engine::MeshRenderer* sign = spriteRenderer.Get())
        sign->SetSharedMaterial(value < 0 ? divImg.Get() : mulImg.Get());
}

void MulGate::ActivateGate() {
    auto* bus = Korvane::Runner::PlayerController::Instance();
    const float factor = FactorOf(value);
    switch (type) {
        case GateType::Width:
            if (bus != nullptr) bus->MulWidth(factor);
            break;
        case GateType::Length:
            if (bus != nullptr) bus->MulLength(factor);
            break;
        default:
            throw engine::InvalidOperation("Error Gate Type Activate");
    }
    ShrinkRender();
}

}  // namespace MOLVE::Game

using MOLVE::Game::MulGate;
CROWDBUS_REGISTER_COMPONENT(MOLVE::Game::MulGate, CROWDBUS_FIELD(MulGate, type),
                            CROWDBUS_FIELD(MulGate, value), CROWDBUS_FIELD(MulGate, valueTxt),
                            CROWDBUS_FIELD(MulGate, doorColorRenderer), CROWDBUS_FIELD(MulGate, materials),
                            CROWDBUS_FIELD(MulGate, spriteRenderer), CROWDBUS_FIELD(MulGate, mulImg),
                            CROWDBUS_FIELD(MulGate, divImg), CROWDBUS_FIELD(MulGate, m_MeshRenderers),
                            CROWDBUS_FIELD(MulGate, m_SnapToGrid))
