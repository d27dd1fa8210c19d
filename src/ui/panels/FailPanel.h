#pragma once

#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

class FailPanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::Text> TipTxt;
    engine::Ref<engine::ui::Button> AgainBtn;
    engine::Ref<engine::ui::RectTransform> FXParent;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// A retry screen the game never opens.
class FailPanel final : public FailPanelProp {
public:
    void Awake() override;
    void Show() override;
    void Hide() override;
    void ReStart() { Hide(); }
    int Index() const { return index; }

private:
    std::vector<engine::Ref<engine::Transform>> fxs;
    int index = -1;
};

}  // namespace MOLVE::UIFramework
