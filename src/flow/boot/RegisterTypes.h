#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::flow {

// Registers the flow folders (boot, levels, events, game state, audio, states); it sits in boot, the top of
// flow, so it may name them all (src/flow/boot/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::flow
