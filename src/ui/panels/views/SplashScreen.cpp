/*
 * Holds a card on screen, fades it out and then switches its object off, all driven from Update.
 * Awake decides once whether the card runs, and Update returns at once while it is not active. A
 * tap and the end of the hold time both just set the fading flag, so the same fade closes the card
 * either way.
 */
#include "ui/panels/views/SplashScreen.h"

#include <algorithm>

#include "flow/game/SplashPolicy.h"
#include "framework/utils/InputHelp.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Korvane::Core {

void SplashScreen::Awake() {
    if (!SplashPolicy::TakeShow()) {
        Hide();
        return;
    }
    m_Active = true;
    if (engine::ui::CanvasGroup* group = m_Group.Get()) group->SetAlpha(1);
    engine::Log::Info("SplashScreen: shown");
}

bool SplashScreen::Showing() const {
    return m_Active && gameObject().ActiveInHierarchy();
}

void SplashScreen::Skip() {
    if (!m_Active || m_Fading) return;
    m_Fading = true;
    engine::Log::Info("SplashScreen: skipped by a tap");
}

void SplashScreen::Update() {
    if (!m_Active) return;
    const float dt = engine::Time::unscaledDeltaTime();
    const bool pressed = InputHelp::isPressed();
    if (pressed && !m_WasPressed) Skip();
    m_WasPressed = pressed;
    if (!m_Fading) {
        m_Elapsed += dt;
        if (m_Elapsed < m_Duration) return;
        m_Fading = true;
    }
    m_FadeElapsed += dt;
    const float fade = std::max(m_FadeTime, 0.0f);
    // With a fade time of 0.3, 0.1 seconds in gives an alpha of about 0.67; a zero or negative
    // time skips the division and closes the card at once.
    const float alpha = fade > 0 ? 1.0f - std::min(m_FadeElapsed / fade, 1.0f) : 0.0f;
    if (engine::ui::CanvasGroup* group = m_Group.Get()) group->SetAlpha(alpha);
    if (alpha > 0) return;
    m_Active = false;
    engine::Log::Info("SplashScreen: closed");
    Hide();
}

}  // namespace Korvane::Core

using Korvane::Core::SplashScreen;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::SplashScreen, CROWDBUS_FIELD(SplashScreen, m_Group),
                            CROWDBUS_FIELD(SplashScreen, m_Duration),
                            CROWDBUS_FIELD(SplashScreen, m_FadeTime))
