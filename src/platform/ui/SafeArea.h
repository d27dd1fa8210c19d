#pragma once

#include "platform/core/Component.h"
#include "platform/core/Screen.h"

namespace engine::ui {

// Fits its rectangle to engine::Screen's safe area (the part of the screen clear of notches and
// rounded corners) by anchoring it inside its parent's rectangle; it follows the safe area and the
// screen size as they change. Put the panels that must stay readable under it.
class SafeArea final : public Component {
public:
    // Fits now.
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Rect m_AppliedArea{0.0f, 0.0f, -1.0f, -1.0f};
    Rect m_AppliedParent{0.0f, 0.0f, -1.0f, -1.0f};
};

}  // namespace engine::ui
