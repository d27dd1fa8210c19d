#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/panels/KorvaneButton.h"
#include "ui/panels/views/View.h"

namespace Korvane::Core {

// The in-level overlay of the view toolkit: gold, an experience bar and a pause button.
class Hud final : public View {
public:
    engine::Ref<engine::ui::Text> m_GoldText;
    engine::Ref<engine::ui::Slider> m_XpSlider;
    engine::Ref<KorvaneButton> m_PauseButton;
    engine::Ref<AbstractGameEvent> m_PauseEvent;

    engine::ui::Slider* XpSlider() const { return m_XpSlider.Get(); }
    int GoldValue() const { return m_GoldValue; }
    void SetGoldValue(int value);
    float XpValue() const { return m_XpValue; }
    void SetXpValue(float value);
    void OnPauseButtonClick();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_GoldValue = 0;
    float m_XpValue = 0;
    int m_PauseToken = 0;
};

}  // namespace Korvane::Core
