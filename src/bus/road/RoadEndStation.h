#pragma once

#include <string>

#include "framework/pool/IPool.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

class Station;

// One end station of the row at the level end: its reward multiplier, label and road colour.
class RoadEndStation final : public engine::Component, public MOLVE::Manager::IPool {
public:
    // Serialised (editor) fields.
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::MeshRenderer> meshRenderer;

    float Value() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }
    engine::Color TextColor() const { return textColor; }

    void SetEndRoadData(float value, engine::Material* material);
    void PlayTextTween();
    Station* ChildStation() const;

    // "x 1", "x 1.1", ... "x 2.9"
    static std::string FormatValue(float value);

    void Wake() override {}
    void Recycle() override;

private:
    engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Tween punchTween;
    engine::Tween colorTween;
    float m_Value = 1.0f;
};
