#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InterfaceState.h"
#include "platform/ui/Selectable.h"

namespace engine::ui {

using EnabledEventSystems = EnabledComponents<EventSystem>;

namespace {

template <typename H>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()) != nullptr) return true;
    }
    return false;
}

// The first object from `object` upwards with an active handler of type H.
template <typename H>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* o = object; o != nullptr; o = o->Parent()) {
        if (o->IsAlive() && HasHandler<H>(*o)) return o;
    }
    return nullptr;
}

// Runs `fn` on each active handler H of `object`; a throwing handler is logged and the rest still
// run, so one broken listener cannot wedge the pointer state.
template <typename H, typename Fn>
bool Execute(GameObject* object, Fn&& fn) {
    if (object == nullptr || !object->IsAlive()) return false;
    bool handled = false;
    // By index: a handler may add components.
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        Component* c = object->Components()[i].get();
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        H* handler = dynamic_cast<H*>(c);
        if (handler == nullptr) continue;
        handled = true;
        try {
            fn(*handler);
        } catch (const std::exception& e) {
            Log::Error("Exception in a pointer handler on '" + object->Name() + "': " + e.what());
        } catch (...) {
            Log::Error("Exception in a pointer handler on '" + object->Name() + "'");
        }
    }
    return handled;
}

// Executes on the first object from `object` upwards that handles H; returns that object.
template <typename H, typename Fn>
GameObject* ExecuteHierarchy(GameObject* object, Fn&& fn) {
    for (GameObject* o = object; o != nullptr; o = o->Parent()) {
        if (Execute<H>(o, fn)) return o;
    }
    return nullptr;
}

GameObject* CommonAncestor(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x != nullptr; x = x->Parent()) {
        for (GameObject* y = b; y != nullptr; y = y->Parent()) {
            if (x == y) return x;
        }
    }
    return nullptr;
}

void RefreshSelectable(GameObject* object) {
    if (object == nullptr || !object->IsAlive()) return;
    if (Selectable* s = object->GetComponent<Selectable>()) s->RefreshTransition();
}

}  // namespace

EventSystem* EventSystem::current() {
    for (const Ref<EventSystem>& e : EnabledEventSystems::List()) {
        EventSystem* system = e.Get();
        if (system != nullptr && system->IsActiveAndEnabled()) return system;
    }
    return nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (m_Selecting) {
        Log::Error("Attempting to select '" +
                   (selected != nullptr ? selected->Name() : std::string("nothing")) +
                   "' while already selecting an object");
        return;
    }
    GameObject* previous = m_Selected.Get();
    if (previous == selected) return;
    m_Selecting = true;
    m_Selected = selected;
    RefreshSelectable(previous);
    RefreshSelectable(selected);
    m_Selecting = false;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    ++InterfaceState::Current().raycasts;
    m_Traversal.ForEach([&](const DrawItem& item) {
        const Graphic& g = *item.graphic;
        if (!g.raycastTarget() || !item.blocksRaycasts) return;
        if (item.clipped && !item.clip.Contains(screenPoint.x, screenPoint.y)) return;
        if (!g.Raycast(screenPoint)) return;
        RaycastResult hit;
        hit.gameObject = &g.gameObject();
        hit.graphic = item.graphic;
        hit.sortingOrder = item.sortingOrder;
        hit.depth = item.depth;
        hit.screenPosition = screenPoint;
        results.push_back(hit);
    });
    // Visited back to front; the topmost comes first.
    std::reverse(results.begin(), results.end());
}

RaycastResult EventSystem::RaycastTop(Vector2 screenPoint) {
    RaycastAll(screenPoint, m_Hits);
    return m_Hits.empty() ? RaycastResult{} : m_Hits.front();
}

bool EventSystem::IsPointerOverGameObject() {
    if (!Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) return false;
    RaycastAll(Input::mousePosition(), m_Hits);
    return !m_Hits.empty();
}

void EventSystem::Update() {
    if (current() != this) return;
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (!down && !held && !up) {
        // The pointer went away without a release this system saw: nothing may stay pressed.
        if (m_Pressing) ProcessRelease(nullptr, true);
        return;
    }
    const Vector2 position = Input::mousePosition();
    m_Pointer.delta = down ? Vector2(0.0f) : position - m_Pointer.position;
    m_Pointer.position = position;
    // A held pointer that has not moved, over an interface that has not changed, is still over
    // what it was over; presses and releases always look again.
    // (Deactivating or destroying an element moves the version on.)
    const std::uint64_t version = InterfaceState::Current().SceneVersion();
    if (down || up || position != m_HitPosition || version != m_HitVersion) {
        m_Pointer.pointerCurrentRaycast = RaycastTop(position);
        m_HitPosition = position;
        m_HitVersion = InterfaceState::Current().SceneVersion();
    }
    GameObject* over = m_Pointer.pointerCurrentRaycast.gameObject.Get();

    if (down) {
        if (m_Pressing) ProcessRelease(nullptr, true);
        ProcessPress(over);
    }
    // A pointer already held when this system came up is not ours to finish.
    if (!m_Pressing) return;
    if (up) {
        const bool cancelled = Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Canceled;
        ProcessRelease(over, cancelled);
        return;
    }
    HandlePointerExitAndEnter(over);
    ProcessDrag();
}

void EventSystem::ProcessPress(GameObject* over) {
    m_Pressing = true;
    m_Pointer.eligibleForClick = true;
    m_Pointer.dragging = false;
    m_Pointer.useDragThreshold = true;
    m_Pointer.pressPosition = m_Pointer.position;
    m_Pointer.pointerPressRaycast = m_Pointer.pointerCurrentRaycast;

    // Pressing anywhere but the selected control lets go of the selection.
    if (GetEventHandler<Selectable>(over) != currentSelectedGameObject()) SetSelectedGameObject(nullptr);

    HandlePointerExitAndEnter(over);
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        over, [this](IPointerDownHandler& h) { h.OnPointerDown(m_Pointer); });
    if (pressed == nullptr) pressed = GetEventHandler<IPointerClickHandler>(over);
    m_Pointer.pointerPress = pressed;
    m_Pointer.rawPointerPress = over;

    GameObject* drag = GetEventHandler<IDragHandler>(over);
    m_Pointer.pointerDrag = drag;
    Execute<IInitializePotentialDragHandler>(
        drag, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(m_Pointer); });
}

void EventSystem::ProcessDrag() {
    GameObject* drag = m_Pointer.pointerDrag.Get();
    if (drag == nullptr || !m_Pointer.IsPointerMoving()) return;
    if (!m_Pointer.dragging) {
        const Vector2 moved = m_Pointer.position - m_Pointer.pressPosition;
        const float threshold = static_cast<float>(std::max(0, m_DragThreshold));
        if (m_Pointer.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold)
            return;
        Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(m_Pointer); });
        m_Pointer.dragging = true;
    }
    // A drag taken by another element (a scroll view under a button) ends the press without a click.
    GameObject* pressed = m_Pointer.pointerPress.Get();
    if (pressed != nullptr && pressed != drag) {
        Execute<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(m_Pointer); });
        m_Pointer.eligibleForClick = false;
        m_Pointer.pointerPress = nullptr;
        m_Pointer.rawPointerPress = nullptr;
    }
    Execute<IDragHandler>(m_Pointer.pointerDrag.Get(), [this](IDragHandler& h) { h.OnDrag(m_Pointer); });
}

void EventSystem::ProcessRelease(GameObject* over, bool cancelled) {
    Execute<IPointerUpHandler>(m_Pointer.pointerPress.Get(),
                               [this](IPointerUpHandler& h) { h.OnPointerUp(m_Pointer); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    GameObject* pressed = m_Pointer.pointerPress.Get();
    if (!cancelled && pressed != nullptr && pressed == clickHandler && m_Pointer.eligibleForClick) {
        Execute<IPointerClickHandler>(pressed,
                                      [this](IPointerClickHandler& h) { h.OnPointerClick(m_Pointer); });
    }
    if (m_Pointer.dragging) {
        Execute<IEndDragHandler>(m_Pointer.pointerDrag.Get(),
                                 [this](IEndDragHandler& h) { h.OnEndDrag(m_Pointer); });
    }
    m_Pointer.eligibleForClick = false;
    m_Pointer.dragging = false;
    m_Pointer.pointerPress = nullptr;
    m_Pointer.rawPointerPress = nullptr;
    m_Pointer.pointerDrag = nullptr;
    m_Pressing = false;
    // A finger that lifts is over nothing.
    HandlePointerExitAndEnter(nullptr);
}

void EventSystem::HandlePointerExitAndEnter(GameObject* target) {
    GameObject* previous = m_Pointer.pointerEnter.Get();
    if (previous == target) return;
    GameObject* common = CommonAncestor(previous, target);
    for (GameObject* o = previous; o != nullptr && o != common; o = o->Parent()) {
        Execute<IPointerExitHandler>(o, [this](IPointerExitHandler& h) { h.OnPointerExit(m_Pointer); });
    }
    m_Pointer.pointerEnter = target;
    for (GameObject* o = target; o != nullptr && o != common; o = o->Parent()) {
        Execute<IPointerEnterHandler>(o, [this](IPointerEnterHandler& h) { h.OnPointerEnter(m_Pointer); });
    }
}

void EventSystem::ClearPointer() {
    if (m_Pressing) ProcessRelease(nullptr, true);
    HandlePointerExitAndEnter(nullptr);
}

void EventSystem::OnEnable() {
    EnabledEventSystems::Add(*this);
}

void EventSystem::OnDisable() {
    ClearPointer();
    SetSelectedGameObject(nullptr);
    EnabledEventSystems::Remove(*this);
}

FieldList EventSystem::ContentFields() {
    return {MakeField<EventSystem>("pixelDragThreshold", &EventSystem::m_DragThreshold)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::EventSystem, engine::ui::EventSystem::ContentFields())
