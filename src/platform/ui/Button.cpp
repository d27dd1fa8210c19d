#include "platform/ui/Button.h"

#include "platform/core/Fields.h"
#include "platform/ui/ContentEnums.h"

namespace engine::ui {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) {
    Press();
}

FieldList Button::ContentFields() {
    FieldList fields;
    AddSelectableFields<Button>(fields);
    return fields;
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Button, engine::ui::Button::ContentFields())
