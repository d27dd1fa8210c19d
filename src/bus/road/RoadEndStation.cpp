/*
 * Turns one multiplier into an end station's label, road material and passenger count, and runs
 * the label's pulse. Recycle stops the pulse and restores the label's look.
 */
#include "bus/road/RoadEndStation.h"

#include <cstdlib>

#include "bus/road/Station.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

std::string RoadEndStation::FormatValue(float value) {
    // Works in whole tenths: 1.1 gives 11 and "x 1.1", 2.0 gives 20 and "x 2". The sign is written
    // apart because -5 / 10 is 0 and would lose it.
    const int tenths = engine::Mathf::RoundToInt(value * 10.0f);
    const int magnitude = std::abs(tenths);
    std::string text = tenths < 0 ? "x -" : "x ";
    text += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) text += "." + std::to_string(magnitude % 10);
    return text;
}

Station* RoadEndStation::ChildStation() const {
    return gameObject().GetComponentInChildren<Station>(true);
}

void RoadEndStation::SetEndRoadData(float value, engine::Material* material) {
    m_Value = value;
    if (material != nullptr) textColor = material->color;
    if (engine::MeshRenderer* road = meshRenderer.Get()) {
        // The road surface is the renderer's last material slot.
        const int last = road->MaterialCount() > 0 ? road->MaterialCount() - 1 : 0;
        road->SetSharedMaterial(last, material);
    }
    if (engine::ui::Text* label = text.Get()) label->SetText(FormatValue(value));
    // The station takes ten passengers per unit of multiplier, so 1.1 asks for 11.
    if (Station* station = ChildStation()) station->SetCount(engine::Mathf::RoundToInt(value * 10.0f));
}

void RoadEndStation::PlayTextTween() {
    // Earlier loops end first, so two never drive the same label.
    punchTween.Kill(true);
    colorTween.Kill(true);
    engine::ui::Text* label = text.Get();
    if (label == nullptr) return;
    punchTween =
        engine::Tween::LocalScale(&label->transform(), 1.2f, 0.3f).SetLoops(-1, engine::LoopType::Yoyo);
    colorTween = engine::Tween::Color(label, textColor, 0.3f).SetLoops(-1, engine::LoopType::Yoyo);
}

void RoadEndStation::Recycle() {
    // The loops have no end of their own and would overwrite the scale and colour reset below.
    punchTween.Kill(true);
    colorTween.Kill(true);
    if (engine::ui::Text* label = text.Get()) {
        label->transform().SetLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
        label->SetColor(engine::Color::white);
    }
}

CROWDBUS_REGISTER_COMPONENT(RoadEndStation, CROWDBUS_FIELD(RoadEndStation, text),
                            CROWDBUS_FIELD(RoadEndStation, meshRenderer))
