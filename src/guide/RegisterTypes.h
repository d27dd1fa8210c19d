/*
 * Declares the one call that registers the tutorial's types.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus::guide {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace crowdbus::guide
