#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::types {

// Registers the types of every folder of the portable engine, in layer order: the one list that
// the game's start-up (crowdbus::RegisterAllTypes) and the tests of the engine alone both call.
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::types
