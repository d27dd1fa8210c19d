#pragma once

#include <array>
#include <functional>

#include "framework/update/IUpdate.h"
#include "guide/GuideInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace MOLVE::UIFramework {

// The spotlight of a tutorial step: the mask image darkens the screen but for a circle that starts
// around the whole screen and closes in on the target. Its material's "_Center" is the circle's
// centre and "_Slider" its radius, both in canvas units from the canvas centre.
class GuideMask final : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    static constexpr const char* CenterKey = "_Center";
    static constexpr const char* SliderKey = "_Slider";

    engine::Ref<engine::ui::Image> maskImg;
    engine::Ref<engine::Material> maskMat;
    std::array<engine::Vector3, 4> corners{};
    float startRadius = 0;
    float endRadius = 0;
    float radiusOffset = 30;
    float shrinkVelocity = 0;
    float shrinkTime = 0.3f;
    std::function<void()> onShrinkEnd;

    // The target must carry a rectangle; a target without one leaves the mask as it was.
    void RefreshMask(const MOLVE::Manager::GuideInfo& info);
    void Active(bool active);
    void DoMaskAnim(float time, std::function<void()> callback);
    // Stops the closing circle (the step was left).
    void StopAnim();
    void GameUpdate() override;
    bool Animating() const { return m_Registered; }
    engine::Vector2 Center() const { return m_Center; }

    static engine::FieldList ContentFields();

protected:
    void Awake() override;
    void OnDisable() override;

private:
    static constexpr const char* kLookType = "engine::ui::GraphicMaterial";
    void AttachLook();
    engine::Vector2 ToCanvas(const engine::Vector3& world) const;
    void SetSlider(float radius);

    engine::Vector2 m_Center{0, 0};
    bool m_Registered = false;
};

}  // namespace MOLVE::UIFramework
