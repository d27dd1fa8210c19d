#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::audio {

// Registers audio clips and sources (src/platform/audio/); start-up calls it once, in layer order
// (crowdbus::RegisterAllTypes).
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace engine::audio
