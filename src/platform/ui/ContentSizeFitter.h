#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/InterfaceState.h"

namespace engine::ui {

// Sizes its own rectangle to what its content asks for (a label's text, a layout group's children),
// on each axis separately. Setting an axis back to Unconstrained keeps the size last fitted.
class ContentSizeFitter final : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit() const { return m_HorizontalFit; }
    void SetHorizontalFit(FitMode mode) { SetLayoutField(m_HorizontalFit, mode); }
    FitMode verticalFit() const { return m_VerticalFit; }
    void SetVerticalFit(FitMode mode) { SetLayoutField(m_VerticalFit, mode); }

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

    static FieldList ContentFields();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis);

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

}  // namespace engine::ui
