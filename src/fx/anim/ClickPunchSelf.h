#pragma once

#include "fx/anim/PunchSelf.h"
#include "platform/ui/EventHandlers.h"

// A punch that follows the finger: it grows while the object is held and shrinks back after the
// release, then stops updating until the next press.
class ClickPunchSelf final : public PunchSelf,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
public:
    void GameUpdate() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override {}
};
