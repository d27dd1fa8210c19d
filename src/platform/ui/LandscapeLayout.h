#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

namespace engine::ui {

// A second placement for a rectangle whose parent is wider than tall. The template's own anchored
// position and scale are the phone's portrait layout; in a landscape window the rectangle takes
// `landscapeAnchoredPosition` and `landscapeScale` instead, and gets its own back when the window
// turns tall again. Anchors, pivot and size stay as authored.
class LandscapeLayout final : public Component {
public:
    static FieldList LayoutFields();

    // Places the rectangle for its parent's current shape now.
    void Apply();
    bool Landscape() const { return m_Applied == Shape::Landscape; }

    Vector2 landscapeAnchoredPosition{0.0f, 0.0f};
    float landscapeScale = 1.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    enum class Shape { Unknown, Portrait, Landscape };
    Shape ParentShape();

    Vector2 m_PortraitPosition{0.0f, 0.0f};
    Vector3 m_PortraitScale{1.0f, 1.0f, 1.0f};
    Shape m_Applied = Shape::Unknown;
};

}  // namespace engine::ui
