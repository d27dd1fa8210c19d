#include "flow/boot/RegisterAllTypes.h"

#include "bus/RegisterTypes.h"
#include "bus/road/RegisterTypes.h"
#include "camera/RegisterTypes.h"
#include "debug/RegisterTypes.h"
#include "economy/RegisterTypes.h"
#include "flow/boot/RegisterTypes.h"
#include "framework/update/RegisterTypes.h"
#include "fx/RegisterTypes.h"
#include "guide/RegisterTypes.h"
#include "platform/core/TypeRegistry.h"
#include "platform/types/RegisterTypes.h"
#include "runner/RegisterTypes.h"
#include "ui/RegisterTypes.h"
#include "ui/panels/RegisterTypes.h"

namespace crowdbus {

void RegisterAllTypes(void (*backends)(engine::TypeRegistry&)) {
    engine::TypeRegistry& registry = engine::TypeRegistry::Instance();
    if (registry.Filled()) return;
    // Platform, then framework, then the game folders lowest first (cmake/layers.txt).
    engine::types::RegisterTypes(registry);
    crowdbus::framework::RegisterTypes(registry);
    crowdbus::ui::RegisterTypes(registry);
    crowdbus::fx::RegisterTypes(registry);
    crowdbus::economy::RegisterTypes(registry);
    crowdbus::debug::RegisterTypes(registry);
    crowdbus::bus::RegisterTypes(registry);
    crowdbus::runner::RegisterTypes(registry);
    crowdbus::camera::RegisterTypes(registry);
    crowdbus::ui::panels::RegisterTypes(registry);
    crowdbus::bus::road::RegisterTypes(registry);
    crowdbus::guide::RegisterTypes(registry);
    crowdbus::flow::RegisterTypes(registry);
    if (backends != nullptr) backends(registry);
    registry.MarkFilled();
}

}  // namespace crowdbus
