/*
 * Builds buses and passengers from JSON written in code, so tests using them need no prefab files.
 * MakeBus instantiates a bus whose pose the test controls. Settle starts it and then imposes a
 * size, and Board fills its container with copies made by MakePassenger. Those copies share one
 * original, which PassengerTemplate keeps between calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "runner/PlayerController.h"

// A small bus standing still (it is moved by the test), with a full-size contact box, and a
// passenger template to fill it with.
namespace bus_support {

inline Korvane::Runner::PlayerController* MakeBus(engine::Vector3 position = {0, 0, 0}, float size = 0.5f) {
    // nlohmann turns a braced list into an object when every element is a pair that begins with a
    // string, and into an array otherwise. The extra braces around a lone component keep
    // "components" an array.
    const nlohmann::json node = {
        {"name", "Bus"},
        {"layer", 6},
        {"tag", "Player"},
        {"components",
         {{{"type", "Korvane::Runner::PlayerController"}, {"m_AutoMoveForward", false}},
          {{"type", "engine::BoxCollider"},
           {"isTrigger", true},
           {"center", {0, 1, 0}},
           {"size", {3, 2, 5.5}}},
          {{"type", "engine::Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}},
        {"children",
         {{{"name", "Body"},
           {"components",
            {{{"type", "CarBehaviour"},
              {"widthRange", {{"min", 0}, {"max", 1}, {"value", size}}},
              {"lengthRange", {{"min", 0}, {"max", 1}, {"value", size}}}}}}},
          {{"name", "Container"}, {"components", {{{"type", "PassengerContainer"}}}}}}}};
    engine::GameObject* original = engine::Resources::TemplateFromJson(node, "test bus");
    EXPECT_NE(original, nullptr);
    if (original == nullptr) return nullptr;
    engine::GameObject* bus = engine::Instantiate(*original, position, engine::Quat::Identity());
    return bus->GetComponent<Korvane::Runner::PlayerController>();
}

// When the reference yields nothing, as on the first call, the template is built and remembered;
// later calls reuse it while it still resolves.
inline Passenger* PassengerTemplate() {
    static engine::Ref<engine::GameObject> cached;
    if (engine::GameObject* existing = cached.Get()) return existing->GetComponent<Passenger>();
    const nlohmann::json node = {
        {"name", "Passenger"},
        {"layer", 7},
        {"components",
         {{{"type", "Passenger"}},
          {{"type", "engine::Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
          {{"type", "engine::SphereCollider"}, {"isTrigger", true}, {"radius", 0.2}}}}};
    engine::GameObject* original = engine::Resources::TemplateFromJson(node, "test passenger");
    cached = original;
    return original != nullptr ? original->GetComponent<Passenger>() : nullptr;
}

inline Passenger* MakePassenger(engine::Vector3 position = {0, 0, 0}) {
    Passenger* original = PassengerTemplate();
    // A missing template is recorded as a test failure and also returned as null, so callers have
    // to check the result.
    EXPECT_NE(original, nullptr);
    if (original == nullptr) return nullptr;
    return engine::Instantiate(original->gameObject(), position, engine::Quat::Identity())
        ->GetComponent<Passenger>();
}

// Lets the bus start (it then takes the upgrades' size) and sets the size the test wants.
inline void Settle(engine::World& world, Korvane::Runner::PlayerController& bus, float size) {
    world.Step();
    // The size is set after the first step because starting the bus would overwrite an earlier
    // one. The second step runs the world once with the new size before the test looks at it.
    bus.BusBehaviour()->SetLength(size);
    bus.BusBehaviour()->SetWidth(size);
    world.Step();
}

// Takes n fresh passengers aboard, as touching a crowd would.
inline void Board(Korvane::Runner::PlayerController& bus, int n) {
    PassengerContainer* store = bus.Container();
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < n; ++i) {
        // Forty units ahead is well outside the contact box, so passengers come aboard through
        // AddPassenger and not by touching the bus.
        Passenger* p = MakePassenger(bus.transform().Position() + engine::Vector3(0, 0, 40));
        ASSERT_NE(p, nullptr);
        store->AddPassenger(*p);
    }
}

}  // namespace bus_support
