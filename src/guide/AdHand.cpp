/*
 * Moves a hand image to the pointer and swaps its sprite on press and release. Start fetches the
 * image, or switches the object off when the device is not of the Ads type. OnEnable and OnDisable
 * add and remove it from UpdateExtend, which drives GameUpdate.
 */
#include "guide/AdHand.h"

#include "framework/update/UpdateExtend.h"
#include "framework/utils/DeviceInfo.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace MOLVE::UIFramework {

void AdHand::Start() {
    if (DeviceInfo::CurrentDevice() != DeviceInfo::DeviceType::Ads) {
        gameObject().SetActive(false);
        return;
    }
    hand = gameObject().GetComponent<engine::ui::Image>();
    if (auto* image = hand.Get()) {
        image->SetSprite(upHand.Get());
        image->SetRaycastTarget(false);
    }
}

void AdHand::OnEnable() {
    // The flag pairs each Regist with one Remove, however often the object is switched on and off.
    if (m_Registered) return;
    m_Registered = true;
    MOLVE::Manager::UpdateExtend::Regist(this);
}

void AdHand::OnDisable() {
    if (!m_Registered) return;
    m_Registered = false;
    MOLVE::Manager::UpdateExtend::Remove(this);
}

void AdHand::GameUpdate() {
    const engine::Vector2 p = engine::Input::mousePosition();
    // Both edges count as inside; a pointer beyond them leaves the hand where it last was.
    if (p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine::Screen::width()) &&
        p.y <= static_cast<float>(engine::Screen::height())) {
        if (auto* rect = gameObject().GetComponent<engine::ui::RectTransform>()) {
            const engine::ui::RectTransform* parent = rect->parentRect();
            rect->SetAnchoredPosition(parent != nullptr ? Extend::ScreenToUI(p, *parent)
                                                        : Extend::ScreenToUI(p));
        }
    }
    auto* image = hand.Get();
    // The image is null until Start has fetched it.
    if (image == nullptr) return;
    if (engine::Input::GetMouseButtonDown(0)) image->SetSprite(downHand.Get());
    // Tested after the press, so if both fall in one frame the open hand is what remains.
    if (engine::Input::GetMouseButtonUp(0)) image->SetSprite(upHand.Get());
}

engine::FieldList AdHand::ContentFields() {
    return {engine::MakeField<AdHand>("downHand", &AdHand::downHand),
            engine::MakeField<AdHand>("upHand", &AdHand::upHand)};
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_COMPONENT(MOLVE::UIFramework::AdHand, MOLVE::UIFramework::AdHand::ContentFields())
