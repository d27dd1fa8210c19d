#include "ui/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "ui/UIRule.h"

namespace crowdbus::ui {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<MOLVE::UIFramework::UIRule>(registry);
}

}  // namespace crowdbus::ui
