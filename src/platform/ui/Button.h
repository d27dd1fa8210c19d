#pragma once

#include "platform/core/Delegate.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace engine::ui {

// A control that runs its click listeners when the pointer is pressed and released over it.
class Button final : public Selectable, public IPointerClickHandler {
public:
    // Listeners run in the order they were added (button->onClick.Add(...)).
    Delegate<> onClick;

    // Clicks from code: the listeners run only if the button is active and interactable.
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;

    static FieldList ContentFields();
};

}  // namespace engine::ui
