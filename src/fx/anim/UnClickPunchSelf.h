#pragma once

#include "fx/anim/PunchSelf.h"
#include "platform/core/Object.h"
#include "platform/core/WorldLocal.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"

// An idle pulse shared by every instance, so all such buttons breathe in step; pressing one stops
// its pulse and puts it back at its own scale until the release.
class UnClickPunchSelf final : public PunchSelf,
                               public engine::ui::IPointerDownHandler,
                               public engine::ui::IPointerUpHandler {
public:
    engine::Ref<engine::ui::Button> selfButton;

    // The shared pulse. Each registered instance advances it by its share of the frame, so
    // together they move it at real speed however many there are.
    // Shared by the world's instances.
    static inline engine::WorldLocal<PunchWard, struct PunchWardTag> ward{PunchWard::Forward};
    static inline engine::WorldLocal<float, struct PunchTimeTag> time{0.0f};
    static inline engine::WorldLocal<std::int32_t, struct PunchUseCountTag> useInstanceCount{0};

    void GameUpdate() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
