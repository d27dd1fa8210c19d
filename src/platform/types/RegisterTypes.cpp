#include "platform/types/RegisterTypes.h"

#include "platform/audio/RegisterTypes.h"
#include "platform/core/RegisterTypes.h"
#include "platform/physics/RegisterTypes.h"
#include "platform/render/RegisterTypes.h"
#include "platform/ui/RegisterTypes.h"

namespace engine::types {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::core::RegisterTypes(registry);
    engine::audio::RegisterTypes(registry);
    engine::physics::RegisterTypes(registry);
    engine::render::RegisterTypes(registry);
    engine::ui::RegisterTypes(registry);
}

}  // namespace engine::types
