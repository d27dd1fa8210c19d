#pragma once

#include <memory>
#include <mutex>
#include <type_traits>

namespace MOLVE::Manager {

// One plain instance per type, made on first use through the type's non-public parameterless
// constructor (the deriving class befriends Singleton<T>). The check that no public constructor
// exists is made at compile time.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        static_assert(!std::is_default_constructible_v<T> && !std::is_constructible_v<T>,
                      "No NonPublic constructor without 0 parameter");
        std::lock_guard<std::mutex> lock(Locker());
        if (!Storage()) Storage().reset(new T());
        return Storage().get();
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static std::mutex& Locker() {
        static std::mutex locker;
        return locker;
    }
    static std::unique_ptr<T>& Storage() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace MOLVE::Manager
