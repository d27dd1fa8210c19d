#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/InterfaceState.h"

namespace engine::ui {

// Fades, blocks or disables a whole part of an interface tree at once. Its values multiply with
// (alpha) or combine with (blocking, interactable) those of the groups above it, unless it ignores
// its parent groups. Panels are shown and hidden through one of these, never by deactivation.
class CanvasGroup final : public Component {
public:
    // What the groups on an object and above it add up to.
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    float alpha() const { return m_Alpha; }
    // Clamped to [0, 1].
    void SetAlpha(float value);
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { SetSceneField(m_Interactable, value); }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { SetSceneField(m_BlocksRaycasts, value); }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { SetSceneField(m_IgnoreParentGroups, value); }

    // This group's effect on a state inherited from above.
    State Apply(const State& inherited) const;
    // The combined state of the enabled groups on `object` and its ancestors.
    static State Inherited(const GameObject& object);

    static FieldList ContentFields();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPlaceInHierarchyChanged() override;

private:
    // What a group does reaches hit tests and the controls below it.
    static void Changed();

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace engine::ui
