#pragma once

#include "flow/audio/AudioManager.h"
#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/ui/Button.h"

namespace Korvane::Core {

// Wraps a button so that a click runs an action and plays the button's sound. Placed beside the
// engine's button in the view templates; with no button named it takes the one on its own object.
class KorvaneButton : public engine::Component {
public:
    engine::Ref<engine::ui::Button> m_Button;
    Korvane::Runner::SoundID m_ButtonSound = Korvane::Runner::SoundID::ButtonSound;
    engine::Delegate<> m_Action;

    int AddListener(engine::Delegate<>::Handler handler) { return m_Action.Add(std::move(handler)); }
    void RemoveListener(int token) { m_Action.Remove(token); }
    virtual void OnClick();
    void PlayButtonSound();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_ClickToken = 0;
};

}  // namespace Korvane::Core
