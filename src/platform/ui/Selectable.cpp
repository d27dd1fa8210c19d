#include "platform/ui/Selectable.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace engine::ui {

namespace {

Color Scaled(const Color& c, float by) {
    return {c.r * by, c.g * by, c.b * by, c.a * by};
}

}  // namespace

const FieldList& ColorBlock::SerializedFields() {
    static const FieldList fields{MakeField<ColorBlock>("normalColor", &ColorBlock::normalColor),
                                  MakeField<ColorBlock>("highlightedColor", &ColorBlock::highlightedColor),
                                  MakeField<ColorBlock>("pressedColor", &ColorBlock::pressedColor),
                                  MakeField<ColorBlock>("selectedColor", &ColorBlock::selectedColor),
                                  MakeField<ColorBlock>("disabledColor", &ColorBlock::disabledColor),
                                  MakeField<ColorBlock>("colorMultiplier", &ColorBlock::colorMultiplier)};
    return fields;
}

template <typename T>
void Selectable::AddSelectableFields(FieldList& fields) {
    fields.push_back(MakeField<T>("interactable", &Selectable::m_Interactable));
    fields.push_back(MakeField<T>("transition", &Selectable::m_Transition));
    fields.push_back(MakeField<T>("colors", &Selectable::m_Colors));
    fields.push_back(MakeField<T>("targetGraphic", &Selectable::m_TargetGraphic));
}

template void Selectable::AddSelectableFields<Button>(FieldList& fields);
template void Selectable::AddSelectableFields<Slider>(FieldList& fields);

void Selectable::SetInteractable(bool value) {
    m_Interactable = value;
    RefreshTransition();
}

InterfaceState& Selectable::State() const {
    if (m_State == nullptr) m_State = &InterfaceState::Current();
    return *m_State;
}

bool Selectable::IsInteractable() const {
    if (!m_Interactable) return false;
    const std::uint64_t version = State().SceneVersion();
    if (m_GroupsVersion != version) {
        m_GroupsInteractable = CanvasGroup::Inherited(gameObject()).interactable;
        m_GroupsVersion = version;
    }
    return m_GroupsInteractable;
}

void Selectable::SetTransition(Transition transition) {
    m_Transition = transition;
    RefreshTransition();
}

void Selectable::SetColors(const ColorBlock& colors) {
    m_Colors = colors;
    RefreshTransition();
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = m_TargetGraphic.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    m_TargetGraphic = graphic;
    RefreshTransition();
}

bool Selectable::IsPressed() const {
    return m_PointerDown && m_PointerInside && IsInteractable();
}

bool Selectable::IsSelected() const {
    const EventSystem* events = EventSystem::current();
    return events != nullptr && events->currentSelectedGameObject() == &gameObject();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (IsSelected()) return SelectionState::Selected;
    if (m_PointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&gameObject());
}

void Selectable::RefreshTransition() {
    m_RefreshedVersion = State().SceneVersion();
    if (m_Transition != Transition::ColorTint) return;
    Graphic* graphic = targetGraphic();
    if (graphic == nullptr) return;
    if (!IsActiveAndEnabled()) {
        graphic->SetTint(Color::white);
        return;
    }
    const Color* tint = &m_Colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            tint = &m_Colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = &m_Colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = &m_Colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = &m_Colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = &m_Colors.disabledColor;
            break;
    }
    graphic->SetTint(Scaled(*tint, m_Colors.colorMultiplier));
}

void Selectable::OnPointerDown(PointerEventData& /*eventData*/) {
    if (IsInteractable()) Select();
    m_PointerDown = true;
    RefreshTransition();
}

void Selectable::OnPointerUp(PointerEventData& /*eventData*/) {
    m_PointerDown = false;
    RefreshTransition();
}

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/) {
    m_PointerInside = true;
    RefreshTransition();
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/) {
    m_PointerInside = false;
    RefreshTransition();
}

void Selectable::Awake() {
    RectTransform::Require(gameObject());
}

void Selectable::OnEnable() {
    RefreshTransition();
}

void Selectable::OnDisable() {
    m_PointerDown = false;
    m_PointerInside = false;
    // A control that can no longer be reached must not stay selected (and hold off touches that
    // check for a selection).
    if (IsSelected()) EventSystem::current()->SetSelectedGameObject(nullptr);
    RefreshTransition();
}

void Selectable::Update() {
    // Pointer handlers, setters and selection changes refresh at once; what else the state reads
    // (the canvas groups above, an added graphic) moves the interface version on.
    if (State().SceneVersion() == m_RefreshedVersion) return;
    RefreshTransition();
}

}  // namespace engine::ui
