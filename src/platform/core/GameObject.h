#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace engine {

// A node of the scene graph. It owns its components (the Transform first) and its children;
// its scene owns it while it is a root.
class GameObject final : public Object {
public:
    // A new, active object at the root of the active scene.
    static GameObject* Create(std::string name);
    static GameObject* Create(std::string name, Transform* parent);

    ~GameObject() override;

    Transform& transform() const { return *m_Transform; }
    GameObject& gameObject() { return *this; }

    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);  // 0..31

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Scene GetScene() const;
    // The engine's "hide and don't save" flag: left out of lookups by name.
    bool Hidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // Components. Adding to an object active in a loaded scene runs Awake and OnEnable at once.
    template <typename T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // This object, then its children depth-first (object first). Inactive ones only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // The first of those that accept(T*) holds, found without collecting them (no allocation).
    template <typename T, typename Accept>
    T* FindComponentInChildren(Accept&& accept, bool includeInactive = false) const;
    // This object, then its parents.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Children in order (the transform's hierarchy lives here).
    GameObject* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_Children; }
    // Room for this many children, so objects parented here later (a load, a queue) do not
    // grow the list one reallocation at a time in the frames that add them.
    void ReserveChildren(std::size_t count) { m_Children.reserve(count); }

private:
    friend class Transform;
    friend class World;
    friend class SceneManager;
    friend class Component;
    friend class ContentLoader;

    explicit GameObject(std::string name);
    Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type);
    template <typename T, typename Fn>
    static bool Walk(const GameObject& object, bool includeInactive, Fn&& fn);

    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_Hidden = false;
    int m_SceneHandle = 0;
    Transform* m_Transform = nullptr;
    GameObject* m_Parent = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<GameObject>> m_Children;
};

template <typename T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    return static_cast<T*>(Attach(std::unique_ptr<Component>(new T()), nullptr));
}

namespace detail {
// A final type has no subclasses, so comparing the dynamic type is exact and much cheaper than a
// full dynamic_cast, which the interface's layout does thousands of times a frame. The game and
// its tests are each one statically linked executable, so every type has exactly one type_info
// and comparing addresses suffices.
template <typename T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_final_v<T>) {
        return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_Components) {
        if (!c->IsAlive()) continue;
        if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& c : m_Components) {
        if (!c->IsAlive()) continue;
        if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    }
}

template <typename T, typename Fn>
bool GameObject::Walk(const GameObject& object, bool includeInactive, Fn&& fn) {
    if (!object.IsAlive()) return false;
    if (!includeInactive && !object.ActiveInHierarchy()) return false;
    for (const auto& c : object.m_Components) {
        if (!c->IsAlive()) continue;
        if (auto* t = detail::ComponentCast<T>(c.get())) {
            if (fn(t)) return true;
        }
    }
    // By index: callbacks may add children while we walk.
    for (std::size_t i = 0; i < object.m_Children.size(); ++i) {
        if (Walk<T>(*object.m_Children[i], includeInactive, fn)) return true;
    }
    return false;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    Walk<T>(*this, includeInactive, [&](T* t) {
        found = t;
        return true;
    });
    return found;
}

template <typename T, typename Accept>
T* GameObject::FindComponentInChildren(Accept&& accept, bool includeInactive) const {
    T* found = nullptr;
    Walk<T>(*this, includeInactive, [&](T* t) {
        if (!accept(t)) return false;
        found = t;
        return true;
    });
    return found;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    Walk<T>(*this, includeInactive, [&](T* t) {
        out.push_back(t);
        return false;
    });
}

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* o = this; o != nullptr; o = o->m_Parent) {
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
