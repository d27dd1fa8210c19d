#include "platform/ui/CanvasGroup.h"

#include <cmath>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/InterfaceState.h"

namespace engine::ui {

namespace {

float SaneAlpha(float value) {
    return std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
}

}  // namespace

void CanvasGroup::SetAlpha(float value) {
    // Only drawing reads the alpha, and it reads it every frame: fades change nothing else.
    m_Alpha = SaneAlpha(value);
}

void CanvasGroup::Changed() {
    InterfaceState::Current().SceneChanged();
}

void CanvasGroup::OnEnable() {
    Changed();
}

void CanvasGroup::OnDisable() {
    Changed();
}

void CanvasGroup::OnPlaceInHierarchyChanged() {
    Changed();
}

CanvasGroup::State CanvasGroup::Apply(const State& inherited) const {
    const State base = m_IgnoreParentGroups ? State{} : inherited;
    return {base.alpha * SaneAlpha(m_Alpha), base.interactable && m_Interactable,
            base.blocksRaycasts && m_BlocksRaycasts};
}

CanvasGroup::State CanvasGroup::Inherited(const GameObject& object) {
    // Walked upwards, so the combination is a product until a group that ignores its parents.
    State state;
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        bool stop = false;
        for (const auto& c : o->Components()) {
            const auto* group = detail::ComponentCast<CanvasGroup>(c.get());
            if (group == nullptr || !group->IsAlive() || !group->Enabled()) continue;
            state.alpha *= SaneAlpha(group->m_Alpha);
            state.interactable = state.interactable && group->m_Interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->m_BlocksRaycasts;
            stop = stop || group->m_IgnoreParentGroups;
        }
        if (stop) break;
    }
    return state;
}

FieldList CanvasGroup::ContentFields() {
    return {MakeField<CanvasGroup>("alpha", &CanvasGroup::m_Alpha),
            MakeField<CanvasGroup>("interactable", &CanvasGroup::m_Interactable),
            MakeField<CanvasGroup>("blocksRaycasts", &CanvasGroup::m_BlocksRaycasts),
            MakeField<CanvasGroup>("ignoreParentGroups", &CanvasGroup::m_IgnoreParentGroups)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::CanvasGroup, engine::ui::CanvasGroup::ContentFields())
