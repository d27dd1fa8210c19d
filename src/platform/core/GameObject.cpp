/*
 * Builds the nodes of the scene graph and reports their changes to the World. Both forms of Create
 * make a detached object with its Transform in place and hand its ownership to the World, so
 * callers hold only a raw pointer. Both forms of AddComponent end in Attach, which fills in the
 * back pointers before the World hears of the component.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    // Set up by hand rather than through Attach, so the World is not told of the Transform as an
    // added component.
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->m_GameObject = this;
    transform->m_Type = TypeRegistry::Instance().Of<Transform>();
    m_Transform = transform.get();
    m_Components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of adding (the Transform last).
    m_Children.clear();
    while (!m_Components.empty()) m_Components.pop_back();
}

GameObject* GameObject::Create(std::string name) {
    World& world = World::Get();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // Taken before the move, which leaves object empty.
    GameObject* raw = object.get();
    world.AttachRoot(std::move(object), world.ActiveScene());
    return raw;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    if (parent == nullptr) return Create(std::move(name));
    World& world = World::Get();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    world.AttachChild(std::move(object), parent->gameObject());
    return raw;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw ArgumentError(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    m_Layer = layer;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->m_Parent)
        if (!o->m_ActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    // The state is sampled on both sides of the write because parents count too: under an inactive
    // parent was and now are both false, so the flag changes and no callback runs.
    const bool was = ActiveInHierarchy();
    m_ActiveSelf = active;
    const bool now = ActiveInHierarchy();
    if (!World::Exists() || !IsAlive()) return;
    World& world = World::Get();
    if (!was && now) world.OnHierarchyActivated(*this);
    if (was && !now) world.OnHierarchyDeactivated(*this);
}

Scene GameObject::GetScene() const {
    return Scene(m_SceneHandle);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (type.GetKind() != TypeInfo::Kind::Component)
        throw ArgumentError("'" + type.Name() + "' is not a component type");
    std::unique_ptr<Object> made = type.Create();
    auto* component = dynamic_cast<Component*>(made.get());
    // On this throw made still owns the object and frees it; release comes only once owned has it.
    if (component == nullptr) throw ArgumentError("'" + type.Name() + "' did not make a component");
    std::unique_ptr<Component> owned(component);
    static_cast<void>(made.release());  // the same object, now held as a component
    return Attach(std::move(owned), &type);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component* raw = component.get();
    raw->m_GameObject = this;
    // The template AddComponent passes null, so the type is looked up from the object itself.
    raw->m_Type = type != nullptr ? type : TypeRegistry::Instance().TypeOf(*raw);
    m_Components.push_back(std::move(component));
    if (World::Exists() && IsAlive()) World::Get().OnComponentAdded(*raw);
    return raw;
}

}  // namespace engine
