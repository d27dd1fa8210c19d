#pragma once

#include "platform/core/Object.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/panels/views/View.h"

namespace Korvane::Core {

// The card the game opens with, over the loading screen: it stays `m_Duration` seconds (a tap cuts
// that short), then fades out over `m_FadeTime` and hides. Where the run may not show it (see
// SplashPolicy) it hides before the first frame is drawn. The clock is the real one, so a paused
// or fast game time changes nothing.
class SplashScreen final : public View {
public:
    engine::Ref<engine::ui::CanvasGroup> m_Group;
    float m_Duration = 1.2f;
    float m_FadeTime = 0.3f;

    // On screen and not yet faded out: the loading waits for it.
    bool Showing() const;
    // Starts the fade now, as a tap does.
    void Skip();

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_Active = false;
    bool m_Fading = false;
    bool m_WasPressed = true;  // a finger already down at start is not a tap on the splash
    float m_Elapsed = 0;
    float m_FadeElapsed = 0;
};

}  // namespace Korvane::Core
