#include "platform/ui/Mask.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

void Mask::Awake() {
    RectTransform::Require(gameObject());
}

FieldList Mask::ContentFields() {
    return {MakeField<Mask>("showMaskGraphic", &Mask::m_ShowMaskGraphic)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Mask, engine::ui::Mask::ContentFields())
