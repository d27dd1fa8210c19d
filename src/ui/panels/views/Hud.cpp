#include "ui/panels/views/Hud.h"

#include <cstdint>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

namespace Korvane::Core {

void Hud::SetGoldValue(int value) {
    if (value == m_GoldValue) return;
    m_GoldValue = value;
    if (engine::ui::Text* text = m_GoldText.Get()) text->SetText(std::to_string(value));
}

void Hud::SetLevelValue(int level) {
    if (level == m_LevelValue) return;
    m_LevelValue = level;
    // Wide: the last level is the int limit.
    if (engine::ui::Text* text = m_LevelText.Get())
        text->SetText("Level " + std::to_string(std::int64_t{level} + 1));
}

void Hud::SetXpValue(float value) {
    if (engine::Mathf::Approximately(value, m_XpValue)) return;
    m_XpValue = value;
    if (engine::ui::Slider* slider = m_XpSlider.Get()) slider->SetValue(value);
}

void Hud::OnEnable() {
    KorvaneButton* button = m_PauseButton.Get();
    if (button == nullptr || m_PauseToken != 0) return;
    engine::Ref<Hud> self(this);
    m_PauseToken = button->AddListener([self] {
        if (Hud* hud = self.Get()) hud->OnPauseButtonClick();
    });
}

void Hud::OnDisable() {
    if (KorvaneButton* button = m_PauseButton.Get(); button != nullptr && m_PauseToken != 0)
        button->RemoveListener(m_PauseToken);
    m_PauseToken = 0;
}

void Hud::OnPauseButtonClick() {
    if (AbstractGameEvent* pause = m_PauseEvent.Get()) pause->Raise();
}

}  // namespace Korvane::Core

using Korvane::Core::Hud;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::Hud, CROWDBUS_FIELD(Hud, m_GoldText),
                            CROWDBUS_FIELD(Hud, m_LevelText), CROWDBUS_FIELD(Hud, m_XpSlider),
                            CROWDBUS_FIELD(Hud, m_PauseButton), CROWDBUS_FIELD(Hud, m_PauseEvent))
