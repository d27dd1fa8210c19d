#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {

// True when T can only be made by a friend: no public parameterless constructor. A public one would
// let callers make a second instance behind Instance()'s back.
template <typename T>
inline constexpr bool kHasNoPublicDefaultConstructor = !std::is_default_constructible_v<T>;

namespace detail {
// The types whose instance is being made in the current world, to catch a constructor that reads
// its own Instance().
struct SingletonConstruction {
    std::vector<const void*> types;
};
}  // namespace detail

// One plain instance per type and world, made on first use through the type's non-public
// parameterless constructor and destroyed with the world (newest first, so a manager goes before
// the ones its constructor reached). The deriving class keeps that constructor private or protected
// and writes `friend class MOLVE::Manager::Singleton<X>;`.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        // Checked when Instance() is first compiled for T; the compiler's note names T.
        static_assert(kHasNoPublicDefaultConstructor<T>, "No NonPublic constructor without 0 parameter");
        static_assert(
            requires { new T(); }, "No NonPublic constructor without 0 parameter");
        // Recursive so that a constructor reading its own Instance() gets an error instead of a
        // deadlock; other threads still wait for the construction to finish.
        std::lock_guard<std::recursive_mutex> lock(Locker());
        engine::ServiceTable& services = engine::World::Get().Services().services;
        if (T* existing = services.Find<T>()) return existing;
        auto& constructing = services.Get<detail::SingletonConstruction>().types;
        if (std::find(constructing.begin(), constructing.end(), Key()) != constructing.end()) {
            throw engine::InvalidOperation(std::string(engine::QualifiedTypeName<T>()) +
                                           " Instance read by its own constructor");
        }
        constructing.push_back(Key());
        std::unique_ptr<T> made;
        try {
            made.reset(new T());
        } catch (...) {
            Unmark(services);
            throw;
        }
        Unmark(services);
        // Installed once built, after whatever its constructor made, so it is torn down first.
        return &services.Install(std::move(made));
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static const void* Key() {
        static const char key = 0;
        return &key;
    }
    static void Unmark(engine::ServiceTable& services) {
        auto& constructing = services.Get<detail::SingletonConstruction>().types;
        constructing.erase(std::remove(constructing.begin(), constructing.end(), Key()), constructing.end());
    }
    static std::recursive_mutex& Locker() {
        static std::recursive_mutex locker;
        return locker;
    }
};

}  // namespace MOLVE::Manager
