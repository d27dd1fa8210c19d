#pragma once

#include "runner/Gate.h"

namespace MOLVE::Game {

// A gate that multiplies the bus's length or width, or divides it for a negative value.
class MulGate final : public Gate {
public:
    // Serialised (editor) fields: the renderer showing the sign and its two pictures.
    engine::Ref<engine::MeshRenderer> spriteRenderer;
    engine::Ref<engine::Material> mulImg;
    engine::Ref<engine::Material> divImg;

    void Init() override;
    void ActivateGate() override;

    // "Length \n    3" for a Length gate of value 3 or -3.
    static std::string FormatLabel(GateType type, std::int32_t value);
    // 1 / -value for a negative value, else value.
    static float FactorOf(std::int32_t value);
};

}  // namespace MOLVE::Game
