#pragma once

#include <utility>

#include "platform/core/EngineServices.h"

namespace engine {

// A value shared by every instance of a class, but within one world: it reads and writes the
// current world's copy, made from the initial value on first use and destroyed with the world, so
// each world (and each test) starts from the initial value. Declared as a static member, e.g.
//     static inline engine::WorldLocal<bool, struct DoorTag> hasTriggerDoor{false};
// The tag keeps two values of one type apart. The object itself holds only the initial value.
template <typename T, typename Tag>
class WorldLocal {
public:
    constexpr WorldLocal() = default;
    explicit constexpr WorldLocal(T initial) : m_Initial(std::move(initial)) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    // The current world's copy; throws when no world exists.
    T& Get() const {
        ServiceTable& services = detail::RequireServices().services;
        if (Slot* slot = services.Find<Slot>()) return slot->value;
        return services.Install(std::make_unique<Slot>(m_Initial)).value;
    }
    operator T&() const { return Get(); }  // NOLINT(google-explicit-constructor): reads as the value
    T* operator->() const { return &Get(); }
    WorldLocal& operator=(const T& value) {
        Get() = value;
        return *this;
    }

private:
    struct Slot {
        explicit Slot(const T& initial) : value(initial) {}
        T value;
    };
    const T m_Initial{};
};

}  // namespace engine
