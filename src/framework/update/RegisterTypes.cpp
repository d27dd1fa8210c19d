#include "framework/update/RegisterTypes.h"

#include "framework/update/UpdateManager.h"
#include "platform/core/Fields.h"

namespace crowdbus::framework {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<MOLVE::Manager::UpdateManager>(registry);
}

}  // namespace crowdbus::framework
