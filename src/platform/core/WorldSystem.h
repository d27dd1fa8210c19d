#pragma once

#include <memory>

#include "platform/core/EngineServices.h"
#include "platform/core/World.h"

namespace engine {

// The current world's engine system of type S: made by `make` (which returns a std::unique_ptr<S>)
// on first use, kept in the world's services and stepped as one of its systems, so it is torn
// down with the services after every object has gone. Throws when no world exists.
template <typename S, typename Make>
S& CurrentSystem(Make&& make) {
    World& world = World::Get();
    ServiceTable& services = world.Services().services;
    if (S* existing = services.Find<S>()) return *existing;
    S& made = services.Install(std::forward<Make>(make)());
    world.AddSystem(&made);
    return made;
}

// The current world's service of type T, or null when it has none or there is no world.
template <typename T>
T* FindService() {
    const EngineServices* const services = detail::CurrentServices();
    return services != nullptr ? services->services.Find<T>() : nullptr;
}

}  // namespace engine
