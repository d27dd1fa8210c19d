#include "platform/ui/InterfaceState.h"

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace engine::ui {

InterfaceState& InterfaceState::Current() {
    return World::Get().Service<InterfaceState>();
}

template <typename T>
std::vector<Ref<T>>& EnabledComponents<T>::List() {
    return World::Get().Service<EnabledComponents<T>>().m_List;
}

template class EnabledComponents<Canvas>;
template class EnabledComponents<EventSystem>;

}  // namespace engine::ui
