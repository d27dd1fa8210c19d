#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

void SetAnchors(RectTransform& rect, Vector2 min, Vector2 max) {
    if (rect.anchorMin() != min) rect.SetAnchorMin(min);
    if (rect.anchorMax() != max) rect.SetAnchorMax(max);
}

}  // namespace

float Slider::Clamped(float value) const {
    // A range authored upside down still bounds the value on both sides.
    const float low = std::min(m_MinValue, m_MaxValue);
    const float high = std::max(m_MinValue, m_MaxValue);
    if (std::isnan(value)) value = low;
    value = Mathf::Clamp(value, low, high);
    if (m_WholeNumbers) value = Mathf::Clamp(Mathf::Round(value), low, high);
    return value;
}

float Slider::value() const {
    return Clamped(m_Value);
}

void Slider::Settle(float previous, bool notify) {
    m_Value = Clamped(m_Value);
    UpdateVisuals();
    if (notify && m_Value != previous) onValueChanged.Invoke(m_Value);
}

void Slider::SetValue(float value) {
    const float previous = this->value();
    m_Value = value;
    Settle(previous, true);
}

void Slider::SetValueWithoutNotify(float value) {
    const float previous = this->value();
    m_Value = value;
    Settle(previous, false);
}

// Changing the range or the rounding re-settles the value, telling listeners if it moved.
void Slider::SetMinValue(float value) {
    const float previous = this->value();
    m_MinValue = value;
    m_Value = previous;
    Settle(previous, true);
}

void Slider::SetMaxValue(float value) {
    const float previous = this->value();
    m_MaxValue = value;
    m_Value = previous;
    Settle(previous, true);
}

void Slider::SetWholeNumbers(bool value) {
    const float previous = this->value();
    m_WholeNumbers = value;
    m_Value = previous;
    Settle(previous, true);
}

float Slider::normalizedValue() const {
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, value());
}

void Slider::SetNormalizedValue(float value) {
    SetValue(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

void Slider::SetDirection(Direction direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    m_FillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    m_HandleRect = rect;
    UpdateVisuals();
}

int Slider::AxisIndex() const {
    return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
}

void Slider::UpdateVisuals() {
    const int axis = AxisIndex();
    const float shown = Reversed() ? 1.0f - normalizedValue() : normalizedValue();
    if (RectTransform* fill = m_FillRect.Get()) {
        Vector2 min(0.0f), max(1.0f);
        Image* image = fill->gameObject().GetComponent<Image>();
        if (image != nullptr && image->type() == Image::Type::Filled) {
            image->SetFillAmount(normalizedValue());
        } else if (Reversed()) {
            min[axis] = shown;
        } else {
            max[axis] = shown;
        }
        SetAnchors(*fill, min, max);
    }
    if (RectTransform* handle = m_HandleRect.Get()) {
        Vector2 min(0.0f), max(1.0f);
        min[axis] = shown;
        max[axis] = shown;
        SetAnchors(*handle, min, max);
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    RectTransform* container = nullptr;
    if (RectTransform* fill = m_FillRect.Get()) container = fill->parentRect();
    if (container == nullptr) {
        if (RectTransform* handle = m_HandleRect.Get()) container = handle->parentRect();
    }
    if (container == nullptr) container = &RectTransform::Require(gameObject());
    Vector2 local;
    if (!container->ScreenPointToLocalPoint(eventData.position, local)) return;
    const Rect r = container->rect();
    const int axis = AxisIndex();
    const float length = axis == 0 ? r.width : r.height;
    if (!(length > 0.0f)) return;
    float t = Mathf::Clamp01((local[axis] - (axis == 0 ? r.x : r.y)) / length);
    if (Reversed()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Authored values may lie outside the authored range; settle them without telling anyone.
    m_Value = Clamped(m_Value);
    UpdateVisuals();
}

FieldList Slider::ContentFields() {
    FieldList fields;
    AddSelectableFields<Slider>(fields);
    fields.push_back(MakeField<Slider>("minValue", &Slider::m_MinValue));
    fields.push_back(MakeField<Slider>("maxValue", &Slider::m_MaxValue));
    fields.push_back(MakeField<Slider>("wholeNumbers", &Slider::m_WholeNumbers));
    fields.push_back(MakeField<Slider>("value", &Slider::m_Value));
    fields.push_back(MakeField<Slider>("direction", &Slider::m_Direction));
    fields.push_back(MakeField<Slider>("fillRect", &Slider::m_FillRect));
    fields.push_back(MakeField<Slider>("handleRect", &Slider::m_HandleRect));
    return fields;
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Slider, engine::ui::Slider::ContentFields())
