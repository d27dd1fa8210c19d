/*
 * Registers Transform, the one core type added here, with the registry passed in.
 */
#include "platform/core/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace engine::core {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<engine::Transform>(registry);
}

}  // namespace engine::core
