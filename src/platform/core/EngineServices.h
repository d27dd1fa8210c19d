#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SlotMap.h"

namespace engine {

class Object;
class World;

// Game time as the frame loop sets it (read through Time).
struct TimeState {
    float time = 0;
    float deltaTime = 0;
    float unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float fixedTime = 0;
    float timeScale = 1;
    int targetFrameRate = -1;
    std::int64_t frameCount = 0;
    bool inFixed = false;
};

// The screen in pixels as the window last reported it (read through Screen).
struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 401;
    Rect safeArea{};
};

// Where this world reads its content and writes its files (read through Paths); an empty one is
// the default.
struct PathState {
    std::string assets;
    std::string data;
};

// Services of layers above the core (physics, tweens, audio, input, game managers...), one per
// type, found by type. A service is made on first use or installed by the application, and the
// table destroys them in reverse order of creation, so a service may use any made before it.
class ServiceTable {
public:
    ServiceTable() = default;
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;
    ~ServiceTable() { Clear(); }

    template <typename T>
    T* Find() const {
        const void* const key = KeyOf<T>();
        for (const Entry& e : m_Entries)
            if (e.key == key) return static_cast<T*>(e.object);
        return nullptr;
    }

    // The service, made by its default constructor on first use.
    template <typename T>
    T& Get() {
        if (T* existing = Find<T>()) return *existing;
        return Install<T>(std::make_unique<T>());
    }

    // Takes ownership; a second service of one type is a mistake of the application.
    template <typename T>
    T& Install(std::unique_ptr<T> service) {
        if (Find<T>() != nullptr) throw InvalidOperation("a service of this type is already installed");
        T* const raw = service.get();
        m_Entries.reserve(m_Entries.size() + 1);
        m_Entries.push_back(Entry{KeyOf<T>(), raw, [](void* p) { delete static_cast<T*>(p); }});
        static_cast<void>(service.release());  // the entry owns it from here
        return *raw;
    }

    // Destroys every service, newest first. A service torn down may still look up older ones.
    void Clear() {
        while (!m_Entries.empty()) {
            const Entry last = m_Entries.back();
            m_Entries.pop_back();
            last.destroy(last.object);
        }
    }

    std::size_t Count() const { return m_Entries.size(); }

private:
    struct Entry {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    template <typename T>
    static const void* KeyOf() {
        static const char key = 0;
        return &key;
    }
    std::vector<Entry> m_Entries;
};

// Everything a world owns besides its scenes: built first by the World's constructor and torn down
// last, after every object is gone. The core's own state sits in plain members (read per component
// per frame); the layers above keep theirs in `services`.
//
// Teardown order: the world destroys its objects and stops its routines, then `services` is
// cleared (newest first: game managers, then physics, tweens, audio, input...), and the object
// table goes last, so an object destroyed by a service still finds its slot.
struct EngineServices {
    // `deviceStore` is the caller's, opened before the world and closed after it (as main() does);
    // null gives the world an empty store of its own, in memory until someone opens a file.
    EngineServices(World& owner, std::uint32_t seed, PathState paths, KeyValueStore* deviceStore);
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    World& world;
    // A new number per world; a reference made in one world reads empty in the next.
    const std::uint32_t epoch;
    SlotMap<Object*, 1024> objects;
    TimeState time;
    Random::State random;
    ScreenState screen;
    PathState paths;
    std::unique_ptr<KeyValueStore> ownStore;
    KeyValueStore& store;   // KeyValueStore::Device(): the caller's, or ownStore
    ServiceTable services;  // declared after the core state: destroyed before it
};

namespace detail {
// The current world's services; null when no world exists. Set and cleared only by World.
extern EngineServices* g_CurrentServices;
inline EngineServices* CurrentServices() {
    return g_CurrentServices;
}
EngineServices& RequireServices();  // throws when no world exists
}  // namespace detail

}  // namespace engine
