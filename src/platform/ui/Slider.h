#pragma once

#include "platform/core/Delegate.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine::ui {

// A value between a minimum and a maximum, shown by a fill rectangle (and a handle) and set by
// pressing or dragging along it. The value is always kept inside the range, and rounded (half to
// even) when wholeNumbers is set. A fill whose image is Filled is shown through its fill amount,
// any other fill through its anchors.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Called with the new value whenever it changes (not by SetValueWithoutNotify).
    Delegate<float> onValueChanged;

    float minValue() const { return m_MinValue; }
    void SetMinValue(float value);
    float maxValue() const { return m_MaxValue; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool value);
    float value() const;
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value's place in the range, 0 to 1.
    float normalizedValue() const;
    void SetNormalizedValue(float value);
    Direction direction() const { return m_Direction; }
    void SetDirection(Direction direction);
    RectTransform* fillRect() const { return m_FillRect.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return m_HandleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    // Puts the fill and the handle where the value says.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    static FieldList ContentFields();

protected:
    void OnEnable() override;

private:
    float Clamped(float value) const;
    void Settle(float previous, bool notify);
    int AxisIndex() const;
    bool Reversed() const;
    void SetFromPointer(const PointerEventData& eventData);

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    Direction m_Direction = Direction::LeftToRight;
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
};

}  // namespace engine::ui
