#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/update/IUpdate.h"
#include "guide/GuideInfo.h"
#include "guide/GuideMask.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

class GuidePanelProp : public UIComponent {
public:
    engine::Ref<GuideMask> Mask;
    engine::Ref<engine::BoxCollider> Rigid;
    engine::Ref<engine::ui::RectTransform> Dialog;
    engine::Ref<engine::ui::CanvasGroup> DialogGroup;
    engine::Ref<engine::ui::RectTransform> DialogBg;
    engine::Ref<engine::ui::Text> DialogContext;
    // Four invisible panes around the spotlit target: while the screen is darkened they take every
    // tap that is not on the target.
    engine::Ref<engine::ui::RectTransform> Block;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// Runs the tutorial's UI-world steps: the spotlight and the hit box on the target (or a hit box over
// the whole screen), the dialog, and completion when a tap lands on the hit box.
class GuidePanel final : public GuidePanelProp, public MOLVE::Manager::IUpdate {
public:
    static constexpr float kShrinkSeconds = 0.3f;
    static constexpr float kMaskFadeSeconds = 1.0f;

    void Awake() override;
    void ReceiveGuideInfo(const MOLVE::Manager::GuideInfo& info);
    void UpdateDialogPosition(MOLVE::Manager::GuideDialogDirection direction);
    void GameUpdate() override;
    void EndGuide();
    // Hides the step without completing it (its target went away).
    void Suspend();
    bool Running() const { return m_Registered; }
    // Where a tap completes the step, in screen pixels: the target's rectangle or the whole screen.
    engine::Rect TapArea() const { return m_TapArea; }

private:
    void Unregister();
    // Stops listening and hides the spotlight, its hit box and the tap blockers.
    void StandDown();
    void PlaceBlockers(const engine::Rect& screenRect);
    void HideBlockers();
    bool RayHitsRigid(engine::Vector2 screenPoint) const;
    void FadeMaskIn(GuideMask& mask);

    bool m_Registered = false;
    engine::Rect m_TapArea{};
    std::int32_t m_FadeTimer = -1;
    float m_MaskAlpha = 1;
    engine::Tween m_MaskFade;
};

}  // namespace MOLVE::UIFramework
