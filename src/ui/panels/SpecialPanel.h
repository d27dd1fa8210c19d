#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

class SpecialPanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::RectTransform> BtnRoot;
    engine::Ref<engine::ui::Button> CloseBtn;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// The hidden debug panel: one button per special action, built on its first opening.
class SpecialPanel final : public SpecialPanelProp {
public:
    void Awake() override;
    void Show() override;
    void RegistSpecialBtn();
    bool Inited() const { return inited; }

private:
    bool inited = false;
};

}  // namespace MOLVE::UIFramework
