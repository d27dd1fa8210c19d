#include "ui/panels/views/LevelSelectButton.h"

#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "ui/panels/views/LevelSelectionScreen.h"

namespace Korvane::Core {

void LevelSelectButton::SetData(int index, bool unlocked, std::function<void(int)> onClick) {
    // Re-bound on every scroll step: the label is only rewritten when the entry changed.
    if (engine::ui::Text* text = m_Text.Get(); text != nullptr && m_Index != index)
        text->SetText(std::to_string(std::int64_t{index} + 1));
    m_Index = index;
    m_OnClick = std::move(onClick);
    m_IsUnlocked = unlocked;
    if (engine::ui::Button* button = m_Button.Get()) button->SetInteractable(unlocked);
    if (engine::ui::Image* lock = m_Lock.Get();
        lock != nullptr && lock->gameObject().ActiveSelf() == unlocked)
        lock->gameObject().SetActive(!unlocked);
}

void LevelSelectButton::OnEnable() {
    KorvaneButton::OnEnable();
    if (m_SelfToken != 0) return;
    engine::Ref<LevelSelectButton> self(this);
    m_SelfToken = AddListener([self] {
        if (LevelSelectButton* button = self.Get()) button->OnClick();
    });
}

void LevelSelectButton::OnDisable() {
    KorvaneButton::OnDisable();
    if (m_SelfToken != 0) RemoveListener(m_SelfToken);
    m_SelfToken = 0;
}

void LevelSelectButton::OnClick() {
    if (m_OnClick) m_OnClick(m_Index);
    PlayButtonSound();
}

void LevelSelectButton::UpdateContent(int index) {
    if (m_Screen.Get() == nullptr) m_Screen = gameObject().GetComponentInParent<LevelSelectionScreen>(true);
    if (LevelSelectionScreen* screen = m_Screen.Get()) {
        screen->BindButton(*this, index);
    } else {
        SetData(index, m_IsUnlocked, m_OnClick);
    }
}

}  // namespace Korvane::Core

using Korvane::Core::LevelSelectButton;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::LevelSelectButton, CROWDBUS_FIELD(LevelSelectButton, m_Button),
                            CROWDBUS_FIELD(LevelSelectButton, m_ButtonSound),
                            CROWDBUS_FIELD(LevelSelectButton, m_Text),
                            CROWDBUS_FIELD(LevelSelectButton, m_Lock))
