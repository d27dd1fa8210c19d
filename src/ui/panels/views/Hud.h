#pragma once

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/panels/KorvaneButton.h"
#include "ui/panels/views/View.h"

namespace Korvane::Core {

// The in-level overlay: the level's number, the money, and (where content gives them) an
// experience bar and a pause button. Each label is written only when its value changes.
class Hud final : public View {
public:
    engine::Ref<engine::ui::Text> m_GoldText;
    engine::Ref<engine::ui::Text> m_LevelText;
    engine::Ref<engine::ui::Slider> m_XpSlider;
    engine::Ref<KorvaneButton> m_PauseButton;
    engine::Ref<AbstractGameEvent> m_PauseEvent;

    engine::ui::Slider* XpSlider() const { return m_XpSlider.Get(); }
    int GoldValue() const { return m_GoldValue; }
    void SetGoldValue(int value);
    float XpValue() const { return m_XpValue; }
    void SetXpValue(float value);
    // The level index shown as its number ("Level 1" for index 0).
    int LevelValue() const { return m_LevelValue; }
    void SetLevelValue(int level);
    void OnPauseButtonClick();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_GoldValue = 0;
    float m_XpValue = 0;
    int m_LevelValue = -1;
    int m_PauseToken = 0;
};

}  // namespace Korvane::Core
