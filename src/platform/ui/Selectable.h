#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ColorBlock.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

class InterfaceState;

// The base of controls the pointer can press and select (buttons, sliders). It tints its target
// graphic by state, and it is interactable only while its own flag and every canvas group above it
// allow it. Pressing an interactable control selects it; it stays selected until the pointer is
// pressed somewhere else.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value);
    // The flag and the canvas groups above.
    bool IsInteractable() const;
    Transition transition() const { return m_Transition; }
    void SetTransition(Transition transition);
    const ColorBlock& colors() const { return m_Colors; }
    void SetColors(const ColorBlock& colors);
    // The graphic the tint goes to: the one set, else the graphic on this object.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    // Held down by the pointer, with the pointer still over it (never while not interactable).
    bool IsPressed() const;
    bool IsSelected() const;
    SelectionState currentSelectionState() const;
    void Select();
    // Brings the target graphic's tint in line with the current state.
    void RefreshTransition();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The fields every control shares, for its content registration (made for Button and Slider).
    template <typename T>
    static void AddSelectableFields(FieldList& fields);

private:
    InterfaceState& State() const;

    bool m_Interactable = true;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    Ref<Graphic> m_TargetGraphic;
    bool m_PointerDown = false;
    bool m_PointerInside = false;
    // The canvas groups above, as of an interface version; the tint, refreshed at a version.
    mutable InterfaceState* m_State = nullptr;
    mutable std::uint64_t m_GroupsVersion = 0;
    mutable bool m_GroupsInteractable = true;
    std::uint64_t m_RefreshedVersion = 0;
};

}  // namespace engine::ui
