#pragma once

#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace MOLVE::UIFramework {

// A hand that follows the pointer and closes while it presses, for recordings of the game made on
// the advertisement screen shape; on any other screen it stays hidden from its first frame.
class AdHand final : public engine::Component, public MOLVE::Manager::IUpdate {
public:
    engine::Ref<engine::ui::Sprite> downHand;
    engine::Ref<engine::ui::Sprite> upHand;
    engine::Ref<engine::ui::Image> hand;

    void GameUpdate() override;
    static engine::FieldList ContentFields();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_Registered = false;
};

}  // namespace MOLVE::UIFramework
