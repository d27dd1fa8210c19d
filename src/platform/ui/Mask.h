#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace engine::ui {

// Clips everything below it to its rectangle: children outside it are neither drawn nor hit. Clipping
// uses the rectangle's screen bounds (the renderer's scissor), so a rotated mask clips to its bounds.
class Mask final : public Component {
public:
    // Whether the mask's own graphic is drawn (it clips either way).
    bool showMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool value) { m_ShowMaskGraphic = value; }

    static FieldList ContentFields();

protected:
    void Awake() override;

private:
    bool m_ShowMaskGraphic = true;
};

}  // namespace engine::ui
