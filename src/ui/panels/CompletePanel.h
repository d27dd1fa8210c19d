#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "flow/events/ConnectGameEvent.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

class CompletePanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::Text> TipTxt;
    engine::Ref<engine::ui::Text> EarnValue;
    engine::Ref<engine::ui::RectTransform> EarnedValueRectTransform;
    engine::Ref<engine::ui::Button> GetBtn;
    engine::Ref<engine::ui::RectTransform> ShinRect;
    engine::Ref<ConnectGameEvent> onGameComponentEvent;
    // The end-of-level event, raised once per collect (the ads listener hears it).
    engine::Ref<ConnectGameEvent> onEndOfLevelEvent;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// Shown after a won level: counts the reward up, and its collect button credits it and moves on.
class CompletePanel final : public CompletePanelProp {
public:
    int rewardCount = 0;
    float mulValue = 1;

    void Awake() override;
    void Show() override;
    void Hide() override;
    void OnCompleteLevel();

    // The smallest integer not below multiplier x (20 x level + 100), in single precision.
    static int Reward(float multiplier, int level);
    static std::string EarnText(int value) { return EarnTextBuffer(value).data(); }
    // The same text on the stack, for the count that changes every frame of its tween.
    static std::array<char, 32> EarnTextBuffer(int value) {
        std::array<char, 32> text{};
        std::snprintf(text.data(), text.size(), "+   <sprite=0>%d", value);
        return text;
    }

private:
    void CountUp();
    std::vector<engine::Ref<engine::ParticleSystem>> fxs;
    engine::Tween m_ShineTween;
    engine::Tween m_CountTween;
};

}  // namespace MOLVE::UIFramework
