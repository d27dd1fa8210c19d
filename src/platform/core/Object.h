#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/EngineServices.h"
#include "platform/core/SlotMap.h"

namespace engine {

class Object;

namespace detail {
// The slot table behind every safe reference: the current world's. A slot's generation moves on
// when its object is destroyed (marked), so old references read empty from that moment, before the
// memory is freed.
using ObjectTable = SlotMap<Object*, 1024>;
ObjectTable& Objects();
}  // namespace detail

// Base of everything the engine hands out references to: scene objects, components, assets.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // False once destruction has been asked for (the object reads as gone at once).
    bool IsAlive() const { return !m_Destroyed; }
    std::uint64_t InstanceId() const { return (static_cast<std::uint64_t>(m_Generation) << 32) | m_Slot; }

protected:
    Object();

private:
    template <typename T>
    friend class Ref;
    friend class World;
    friend class GameObject;
    friend class Component;

    void MarkDestroyed();

    std::string m_Name;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    std::uint32_t m_Epoch = 0;  // of the world whose table holds the slot
    bool m_Destroyed = false;
    bool m_DestroyQueued = false;  // in the world's end-of-frame destroy queue
};

// A safe reference: reads as empty once its target has been destroyed, and in any world but the one
// it was made in (it carries that world's epoch). This is what every stored reference to a scene
// object, component or asset is; raw pointers live only within one call.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}             // NOLINT(google-explicit-constructor)
    Ref(T* target) { Reset(target); }  // NOLINT(google-explicit-constructor)
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other)  // NOLINT
        : m_Slot(other.m_Slot), m_Generation(other.m_Generation), m_Epoch(other.m_Epoch) {}

    T* Get() const {
        if (m_Generation == 0) return nullptr;
        const EngineServices* const world = detail::CurrentServices();
        if (world == nullptr || world->epoch != m_Epoch) return nullptr;
        Object* const* object = world->objects.Get(SlotHandle{m_Slot, m_Generation});
        return object != nullptr ? static_cast<T*>(*object) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset(T* target = nullptr) {
        if (target == nullptr || !target->IsAlive()) {
            m_Slot = 0;
            m_Generation = 0;
            m_Epoch = 0;
            return;
        }
        const Object* object = target;
        m_Slot = object->m_Slot;
        m_Generation = object->m_Generation;
        m_Epoch = object->m_Epoch;
    }

    // Identity, also for references that have gone empty.
    bool operator==(const Ref& other) const {
        return m_Slot == other.m_Slot && m_Generation == other.m_Generation && m_Epoch == other.m_Epoch;
    }
    bool operator==(const T* other) const { return Get() == other; }

    // Downcast when the caller knows the dynamic type (checked).
    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    template <typename U>
    friend class Ref;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    std::uint32_t m_Epoch = 0;
};

}  // namespace engine
