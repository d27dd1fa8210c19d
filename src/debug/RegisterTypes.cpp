/*
 * Adds SpecialActionManager, the one type registered for debugging, to the given type registry.
 */
#include "debug/RegisterTypes.h"

#include "debug/SpecialActionManager.h"
#include "platform/core/Fields.h"

namespace crowdbus::debug {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<MOLVE::Manager::SpecialActionManager>(registry);
}

}  // namespace crowdbus::debug
