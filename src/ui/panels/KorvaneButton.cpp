#include "ui/panels/KorvaneButton.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace Korvane::Core {

void KorvaneButton::OnEnable() {
    if (m_Button.Get() == nullptr) m_Button = gameObject().GetComponent<engine::ui::Button>();
    engine::ui::Button* button = m_Button.Get();
    if (button == nullptr || m_ClickToken != 0) return;
    engine::Ref<KorvaneButton> self(this);
    m_ClickToken = button->onClick.Add([self] {
        if (KorvaneButton* wrapper = self.Get()) wrapper->OnClick();
    });
}

void KorvaneButton::OnDisable() {
    if (engine::ui::Button* button = m_Button.Get(); button != nullptr && m_ClickToken != 0)
        button->onClick.Remove(m_ClickToken);
    m_ClickToken = 0;
}

void KorvaneButton::OnClick() {
    m_Action.Invoke();
    PlayButtonSound();
}

// Not Instance(): a view shown without the game around it (a panel under test) has no audio
// manager, and clicking there must not make an empty one that knows no sounds.
void KorvaneButton::PlayButtonSound() {
    Korvane::Runner::AudioManager::PlayEffectIfLoaded(m_ButtonSound);
}

}  // namespace Korvane::Core

using Korvane::Core::KorvaneButton;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::KorvaneButton, CROWDBUS_FIELD(KorvaneButton, m_Button),
                            CROWDBUS_FIELD(KorvaneButton, m_ButtonSound))
