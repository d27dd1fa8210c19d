#pragma once

#include <mutex>
#include <string>
#include <type_traits>

#include "platform/core/Errors.h"
#include "platform/core/TypeName.h"

namespace MOLVE::Manager {

// True when T can only be made by a friend: no public parameterless constructor. A public one would
// let callers make a second instance behind Instance()'s back.
template <typename T>
inline constexpr bool kHasNoPublicDefaultConstructor = !std::is_default_constructible_v<T>;

// One plain instance per type for the life of the process, made on first use through the type's
// non-public parameterless constructor. The deriving class keeps that constructor private or
// protected and writes `friend class MOLVE::Manager::Singleton<X>;`.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        // Checked when Instance() is first compiled for T; the compiler's note names T.
        static_assert(kHasNoPublicDefaultConstructor<T>, "No NonPublic constructor without 0 parameter");
        static_assert(requires { new T(); }, "No NonPublic constructor without 0 parameter");
        // Recursive so that a constructor reading its own Instance() gets an error instead of a
        // deadlock; other threads still wait for the construction to finish.
        std::lock_guard<std::recursive_mutex> lock(Locker());
        if (s_Instance != nullptr) return s_Instance;
        if (s_Constructing) {
            throw engine::InvalidOperation(std::string(engine::QualifiedTypeName<T>()) +
                                           " Instance read by its own constructor");
        }
        s_Constructing = true;
        try {
            // Never deleted: managers are reached from other static state until the process ends,
            // so tearing them down at exit would only race the other static destructors.
            s_Instance = new T();
        } catch (...) {
            s_Constructing = false;
            throw;
        }
        s_Constructing = false;
        return s_Instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static std::recursive_mutex& Locker() {
        static std::recursive_mutex locker;
        return locker;
    }

    static inline T* s_Instance = nullptr;
    static inline bool s_Constructing = false;
};

}  // namespace MOLVE::Manager
